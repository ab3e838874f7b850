// SPDX-License-Identifier: GPL-2.0-or-later
#include "upgrade.h"

#include "attachedfile.h"
#include "clerkaccounts.h"
#include "enginedefence.h"
#include "enginewatch.h"
#include "errors.h"
#include "fileidentity.h"
#include "nocasecollation.h"
#include "oldfile.h"
#include "registerreplacement.h"
#include "registeruse.h"
#include "secondaryindexes.h"
#include "serverconnection.h"
#include "servercopy.h"
#include "serverlayout.h"
#include "sql.h"
#include "sqlitehandle.h"
#include "tablecopy.h"
#include "schema.h"
#include "trail.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace Upgrade {

namespace {

// The fields the earlier version had; the new ones (身份证号, 住址, 计价器号 of 车辆; 从业 and the
// qualification certificate of 驾驶员; 缴费日期 of 买费) stay empty.
const QStringList kVehicleFields{
    "车号", "自编号", "营运证号", "附加费号", "品牌", "发动机号", "底盘号", "入户日期", "颜色",
    "车主姓名", "车主性别", "车主照片", "电话", "手机", "营审日期", "下次营审", "年审日期", "下次年审",
    "投保日", "投保时长", "下次投保", "二维日期", "下次二维", "安全情况", "违章记录", "备注", "报停"};
const QStringList kDriverFields{"车号", "驾驶员", "性别", "驾证初领日期", "住址",
                                "身份证号", "准驾车型", "档案号", "上岗证号", "上岗证类型"};
const QStringList kFeeFields{"车号", "起计日", "止计日", "金额", "费别"};

// The new file's or server's connection, closed and released when the attempt ends.
class TargetConnection {
public:
    explicit TargetConnection(const QString& pathOrUrl)
        : m_name(QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::Id128)),
          m_db(Sql::isServerUrl(pathOrUrl) ? Sql::openServer(pathOrUrl, m_name) : Sql::openExisting(pathOrUrl, m_name))
    {
    }
    ~TargetConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    TargetConnection(const TargetConnection&) = delete;
    TargetConnection& operator=(const TargetConnection&) = delete;
    const QSqlDatabase& db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

Counts countsOf(const QSqlDatabase& db);

// The office's present data.vhx, rather than an earlier version's: its 车辆 has every column of
// the layout's, and it keeps 历任车主.
bool isPresentLayout(OldFile& old)
{
    if (old.sqlitePath().isEmpty())
        return false;
    try {
        const QStringList columns = old.table(QStringLiteral("车辆"))->columns();
        old.table(QStringLiteral("历任车主"));
        for (const QString& column : ServerLayout::columns(QStringLiteral("车辆")))
            if (!columns.contains(column, Qt::CaseInsensitive))
                return false;
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

// The register moves onto a server whole: every table replaced, every column by name. The
// accounts stay the server's own (its clerks are logins of the server); the record of changes is
// added to the server's, never replaces it; who took each payment follows its payment afterwards
// (moveHandlers).
QVector<Step> presentPlan(OldFile& old)
{
    QVector<Step> steps;
    for (const QString& table : ServerLayout::tables()) {
        if (table == u"缴费经手" || table == u"收据" || table == u"收据作废" || table == u"收据计数"
            || table == ClerkAccounts::kTable)
            continue;
        const bool record = Schema::laterTables().contains(table);
        if (record && old.kindOf(table) != OldFile::Kind::Table)
            continue; // a file made before the table
        steps.append({table, !record || table == u"收据前缀", ServerLayout::columns(table)});
    }
    return steps;
}

// A table keyed by the payment's row key (who took each payment, its receipt), moved with the
// payments: the server numbers the payments anew in the order the file keeps them, so a
// payment's place in that order links its two keys.
void moveByPayment(const QSqlDatabase& file, const QSqlDatabase& target, const QString& table, const QStringList& columns)
{
    const QString staging = QStringLiteral("迁移_") + table;
    QStringList declared{QStringLiteral("位置 bigint")};
    for (const QString& column : columns)
        declared << column + QStringLiteral(" text");
    Sql::exec(target, QStringLiteral("create temporary table %1 (%2) on commit drop").arg(staging, declared.join(u", ")));
    {
        QStringList names{QStringLiteral("位置")};
        names += columns;
        ServerCopy copy(target, staging, names);
        QSqlQuery rows = Sql::exec(file, QStringLiteral("select f.位置, t.%1 from %2 t join"
                                                        " (select rowid as 行号, row_number() over (order by rowid) as 位置 from 买费) f"
                                                        " on f.行号 = t.行号")
                                             .arg(columns.join(QStringLiteral(", t.")), table));
        while (rows.next()) {
            QVariantList values;
            for (int i = 0; i <= columns.size(); ++i)
                values << rows.value(i);
            copy.add(values);
        }
        copy.finish();
    }
    QStringList casts;
    for (const QString& column : columns)
        casts << QStringLiteral("m.%1::%2").arg(column, Sql::scalar(target, QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute"
                                                                                       " where attrelid = ?::regclass and attname = ?"),
                                                                 {table, column}).toString());
    Sql::exec(target, QStringLiteral("insert into %1 (行号, %2) select f.rowid, %3 from %4 m join"
                                     " (select rowid, row_number() over (order by rowid) as 位置 from 买费) f on f.位置 = m.位置")
                          .arg(table, columns.join(u", "), casts.join(u", "), staging));
    Sql::exec(target, QStringLiteral("drop table %1").arg(staging));
}

void moveHandlers(OldFile& old, const QSqlDatabase& target)
{
    const bool handlers = old.kindOf(QStringLiteral("缴费经手")) == OldFile::Kind::Table;
    const bool receipts = old.kindOf(QStringLiteral("收据")) == OldFile::Kind::Table;
    if (!handlers && !receipts)
        return;
    const QString name = QStringLiteral("handlers-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        const QSqlDatabase file = Sql::openExisting(old.sqlitePath(), name, /*readOnly=*/true);
        EngineDefence::apply(file);
        if (handlers)
            moveByPayment(file, target, QStringLiteral("缴费经手"), {"经手人", "电脑", "时间"});
        if (receipts) {
            moveByPayment(file, target, QStringLiteral("收据"), {"收据号", "年", "序号"});
            moveByPayment(file, target, QStringLiteral("收据作废"), {"作废原因", "作废人", "作废时间"});
            // Numbers given on either side are never given again.
            QSqlQuery counters = Sql::exec(file, QStringLiteral("select 年, 序号 from 收据计数"));
            while (counters.next())
                Sql::exec(target, QStringLiteral("insert into 收据计数 (年, 序号) values (?, ?) on conflict (年)"
                                                 " do update set 序号 = greatest(收据计数.序号, excluded.序号)"),
                          {counters.value(0), counters.value(1)});
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The copy is one entry of the record, not one per row.
void recordUpgrade(const QSqlDatabase& target, const Counts& before, const Counts& after)
{
    Trail::record(target, QStringLiteral("车辆"), QStringLiteral("升级导入"),
                  QStringLiteral("导入老版本数据：原有 %1 辆车、%2 笔缴费，导入后 %3 辆车、%4 笔缴费")
                      .arg(before.vehicles)
                      .arg(before.fees)
                      .arg(after.vehicles)
                      .arg(after.fees));
}

// The payments a step replaces take who took them, their receipts and the days closed on them
// along (first: the register refuses to change a closed day's payments); the receipts' counter
// stays, so no number is given twice.
void emptyFirst(const QSqlDatabase& target, const Step& step)
{
    if (step.table == u"买费")
        Sql::exec(target, QStringLiteral("delete from 关账"));
    Sql::exec(target, QStringLiteral("Delete From ") + step.table);
    if (step.table == u"买费") {
        Trail::forgetHandlers(target);
        Sql::exec(target, QStringLiteral("delete from 收据"));
        Sql::exec(target, QStringLiteral("delete from 收据作废"));
    }
}

// Rows by table.
using TableRows = QHash<QString, qint64>;

TableRows copySteps(OldFile& old, const QSqlDatabase& target, const QVector<Step>& steps, const Observer& observer)
{
    TableRows copied;
    for (const Step& step : steps) {
        if (step.emptyFirst)
            emptyFirst(target, step);
        const auto source = old.table(step.table);
        if (observer.tableStarted)
            observer.tableStarted(step.table, source->rowCount());
        copied[step.table] = step.fields.isEmpty()
                                 ? TableCopy::byPosition(*source, target, step.table, observer.rowsCopied)
                                 : TableCopy::byName(*source, target, step.table, step.fields, observer.rowsCopied);
    }
    return copied;
}

// The register's counts after the plan ran, from what it held before and the rows each step
// copied: a count of its tables would read them all again.
Counts countsAfter(const Counts& before, const TableRows& copied)
{
    Counts after = before;
    for (const Step& step : plan()) {
        qint64* count = step.table == u"车辆" ? &after.vehicles : step.table == u"买费" ? &after.fees : nullptr;
        if (count)
            *count = (step.emptyFirst ? 0 : *count) + copied.value(step.table);
    }
    return after;
}

// `observer` as the copy hears it: rows that come through the program stop the copy as well
// when the watch says so.
Observer watched(const Observer& observer, EngineWatch& watch)
{
    Observer inner = observer;
    inner.rowsCopied = [&observer, &watch](qint64 rows) {
        if (watch.stopping())
            throw Stopped{watch.timedOut()};
        if (observer.rowsCopied)
            observer.rowsCopied(rows);
    };
    return inner;
}

// Runs `work` under `watch`: a statement the watch interrupted ends as Stopped.
void underWatch(EngineWatch& watch, const std::function<void()>& work)
{
    try {
        work();
    } catch (const DatabaseError&) {
        if (watch.timedOut() || watch.cancelled())
            throw Stopped{watch.timedOut()};
        throw;
    }
}

// Onto a server, in one transaction: the layout first where the database has none yet, then the
// rows, streamed; on any error the server's database is as it was. An earlier version's file is
// copied by the upgrade's plan, the office's present data.vhx whole.
Counts copyToServer(OldFile& old, const QSqlDatabase& target, const Observer& observer)
{
    Counts after;
    Transaction transaction(target);
    {
        EngineWatch watch(observer.timeLimit, observer.keepGoing);
        const Observer inner = watched(observer, watch);
        underWatch(watch, [&] {
            if (!ServerLayout::exists(target))
                ServerLayout::create(target);
            else
                Trail::install(target);
            const Counts before = countsOf(target);
            Trail::Pause pause(target);
            const bool present = isPresentLayout(old);
            copySteps(old, target, present ? presentPlan(old) : plan(), inner);
            if (present)
                moveHandlers(old, target);
            pause.resume();
            after = countsOf(target);
            recordUpgrade(target, before, after);
        });
    }
    transaction.commit();
    return after;
}

Counts copyToFile(OldFile& old, const QSqlDatabase& target, const Observer& observer, const TableRows& oldRows)
{
    sqlite3* engine = Sql::handleOf(target);
    // The index builds below compare text under NOCASE for most of their time.
    NocaseCollation::install(engine);
    EngineDefence::apply(target);
    // An old SQLite file is copied inside the engine; others row by row through the program.
    std::optional<AttachedFile> attached;
    if (!old.sqlitePath().isEmpty())
        attached.emplace(target, old.sqlitePath());
    // Rows are appended and indexes built from sorted keys: neither needs a large page cache.
    // The engine sorts keys in runs as large as the cache and merges the runs; runs of 2 MB stay
    // in the processor's caches and make the whole upgrade faster than 16 or 64 MB do.
    Sql::exec(target, QStringLiteral("PRAGMA main.cache_size = -2048"));
    Transaction transaction(target);
    // A new installation's file made before the record of changes gets it first.
    Trail::install(target);
    const Counts before = countsOf(target);
    Trail::Pause pause(target);
    TableRows copied;
    {
        // Gone before the transaction ends, so nothing interrupts its rollback.
        EngineWatch watch(observer.timeLimit, observer.keepGoing);
        watch.watch(engine);
        const Observer inner = watched(observer, watch);
        underWatch(watch, [&] {
            QStringList tables;
            for (const Step& step : plan())
                tables << step.table;
            SecondaryIndexes indexes(target, tables);
            if (attached) {
                for (const Step& step : plan()) {
                    if (step.emptyFirst)
                        emptyFirst(target, step);
                    const qint64 rows = oldRows.contains(step.table) ? oldRows.value(step.table) : attached->rowCount(step.table);
                    if (inner.tableStarted)
                        inner.tableStarted(step.table, rows);
                    copied[step.table] = attached->copy(step.table, step.fields, inner.rowsCopied);
                }
            } else
                copied = copySteps(old, target, plan(), inner);
            if (inner.indexing) {
                inner.indexing();
                watch.setTick(inner.indexing);
            }
            indexes.rebuild();
        });
    }
    pause.resume();
    const Counts after = countsAfter(before, copied);
    recordUpgrade(target, before, after);
    transaction.commit();
    return after;
}

// `oldRows`: the old tables' counts the import has already taken, not taken again.
Counts copyCounted(OldFile& old, const QSqlDatabase& target, const Observer& observer, const TableRows& oldRows)
{
    return Sql::isServer(target) ? copyToServer(old, target, observer) : copyToFile(old, target, observer, oldRows);
}

Counts countsOf(const QSqlDatabase& db)
{
    if (Sql::isServer(db) && !ServerLayout::exists(db))
        return {};
    return {Sql::scalar(db, QStringLiteral("select count(*) from 车辆")).toLongLong(),
            Sql::scalar(db, QStringLiteral("select count(*) from 买费")).toLongLong()};
}

// An earlier version's register holds every table the import reads, each a table of rows: a view
// or a virtual table would run code of the file's making inside the import.
void checkOldRegister(OldFile& old, const QString& path)
{
    QStringList missing, notRows;
    for (const Step& step : plan()) {
        switch (old.kindOf(step.table)) {
        case OldFile::Kind::Table: break;
        case OldFile::Kind::Missing: missing << QStringLiteral("“%1”").arg(step.table); break;
        case OldFile::Kind::View: notRows << QStringLiteral("“%1”（视图）").arg(step.table); break;
        case OldFile::Kind::VirtualTable: notRows << QStringLiteral("“%1”（虚拟表）").arg(step.table); break;
        }
    }
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString advice = QStringLiteral("请确认老版本安装位置填写正确，那里的data.vhx是老版本的数据文件。新版本的数据没有改动。");
    if (!missing.isEmpty())
        throw NotOldRegister(QStringLiteral("老版本安装位置中的“%1”不是出租车管理程序的数据文件：其中没有表%2。\n%3")
                                 .arg(file, missing.join(QStringLiteral("、")), advice));
    if (!notRows.isEmpty())
        throw NotOldRegister(QStringLiteral("老版本安装位置中的“%1”不能导入：%2不是存放数据的表。\n%3")
                                 .arg(file, notRows.join(QStringLiteral("、")), advice));
}

} // namespace

QString dataFileIn(const QString& folder)
{
    return QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("/data.vhx");
}

const QVector<Step>& plan()
{
    // Only 车辆 and 买费 are replaced; the other tables receive the old rows beside their own.
    static const QVector<Step> steps{
        {"车辆", true, kVehicleFields}, {"车票"}, {"驾驶员", false, kDriverFields}, {"买费", true, kFeeFields},
        {"财产"}, {"出勤"}, {"收入"}, {"支出"}, {"职工"}};
    return steps;
}

Counts copy(OldFile& old, const QSqlDatabase& target, const Observer& observer)
{
    return copyCounted(old, target, observer, {});
}

Result run(const QString& oldFolder, const QString& newFolder, const Observer& observer, Summary* summary)
{
    const QString oldPath = dataFileIn(oldFolder);
    const bool server = Sql::isServerUrl(newFolder);
    const QString newPath = server ? newFolder.trimmed() : dataFileIn(newFolder);
    if (!QFileInfo(oldPath).isFile())
        return Result::OldFileMissing;
    // Copied into itself, a file would double its drivers and books.
    if (!server && FileIdentity::same(oldPath, newPath))
        return Result::SameFile;
    std::unique_ptr<OldFile> old;
    try {
        old = OldFile::open(oldPath);
    } catch (const AppError&) {
        return Result::OldFileUnreadable;
    }
    if (!server && !QFileInfo(newPath).isFile())
        return Result::NewFileMissing;
    checkOldRegister(*old, oldPath);
    // Held to the end: no taxi can start on the new file while it is replaced.
    std::optional<RegisterUse> use;
    if (!server)
        use.emplace(newPath, RegisterUse::Mode::Exclusive);
    TargetConnection target(newPath);
    if (RegisterReplacement::openElsewhere(target.db(), use ? &*use : nullptr))
        return Result::InUse;

    Summary done;
    done.before = countsOf(target.db());
    done.keptCopy = RegisterReplacement::copyPath(target.db());
    TableRows oldRows;
    if (observer.confirm) {
        const Counts oldCounts{old->table(QStringLiteral("车辆"))->rowCount(), old->table(QStringLiteral("买费"))->rowCount()};
        oldRows = {{QStringLiteral("车辆"), oldCounts.vehicles}, {QStringLiteral("买费"), oldCounts.fees}};
        if (!observer.confirm(oldCounts, done.before, done.keptCopy))
            return Result::Declined;
    }
    done.keptCopy = RegisterReplacement::keepCopy(target.db(), done.keptCopy);
    try {
        done.after = copyCounted(*old, target.db(), observer, oldRows);
    } catch (const Stopped& stop) {
        return stop.timedOut ? Result::TimedOut : Result::Cancelled;
    }
    if (summary)
        *summary = done;
    return Result::Done;
}

} // namespace Upgrade
