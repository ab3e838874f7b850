#include "upgrade.h"

#include "attachedfile.h"
#include "errors.h"
#include "fileidentity.h"
#include "nocasecollation.h"
#include "oldfile.h"
#include "secondaryindexes.h"
#include "serverconnection.h"
#include "serverlayout.h"
#include "sql.h"
#include "sqlitehandle.h"
#include "tablecopy.h"

#include <QFileInfo>
#include <QStringList>
#include <QUuid>
#include <memory>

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

// The register moves onto a server whole: every table replaced, every column by name.
QVector<Step> presentPlan()
{
    QVector<Step> steps;
    for (const QString& table : ServerLayout::tables())
        steps.append({table, true, ServerLayout::columns(table)});
    return steps;
}

void copySteps(OldFile& old, const QSqlDatabase& target, const QVector<Step>& steps, const Observer& observer)
{
    for (const Step& step : steps) {
        if (step.emptyFirst)
            Sql::exec(target, QStringLiteral("Delete From ") + step.table);
        const auto source = old.table(step.table);
        if (observer.tableStarted)
            observer.tableStarted(step.table, source->rowCount());
        if (step.fields.isEmpty())
            TableCopy::byPosition(*source, target, step.table, observer.rowsCopied);
        else
            TableCopy::byName(*source, target, step.table, step.fields, observer.rowsCopied);
    }
}

// Onto a server, in one transaction: the layout first where the database has none yet, then the
// rows, streamed; on any error the server's database is as it was. An earlier version's file is
// copied by the upgrade's plan, the office's present data.vhx whole.
void copyToServer(OldFile& old, const QSqlDatabase& target, const Observer& observer)
{
    Transaction transaction(target);
    if (!ServerLayout::exists(target))
        ServerLayout::create(target);
    copySteps(old, target, isPresentLayout(old) ? presentPlan() : plan(), observer);
    transaction.commit();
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

void copy(OldFile& old, const QSqlDatabase& target, const Observer& observer)
{
    if (Sql::isServer(target)) {
        copyToServer(old, target, observer);
        return;
    }
    // The index builds below compare text under NOCASE for most of their time.
    if (sqlite3* engine = Sql::handleOf(target))
        NocaseCollation::install(engine);
    // An old SQLite file is copied inside the engine; others row by row through the program.
    std::optional<AttachedFile> attached;
    if (!old.sqlitePath().isEmpty())
        attached.emplace(target, old.sqlitePath());
    // Rows are appended and indexes built from sorted keys: neither needs a large page cache.
    // The engine sorts keys in runs as large as the cache and merges the runs; runs of 2 MB stay
    // in the processor's caches and make the whole upgrade faster than 16 or 64 MB do.
    Sql::exec(target, QStringLiteral("PRAGMA main.cache_size = -2048"));
    Transaction transaction(target);
    QStringList tables;
    for (const Step& step : plan())
        tables << step.table;
    SecondaryIndexes indexes(target, tables);
    if (attached) {
        for (const Step& step : plan()) {
            if (step.emptyFirst)
                Sql::exec(target, QStringLiteral("Delete From ") + step.table);
            const qint64 rows = attached->rowCount(step.table);
            if (observer.tableStarted)
                observer.tableStarted(step.table, rows);
            attached->copy(step.table, step.fields, observer.rowsCopied);
        }
    } else
        copySteps(old, target, plan(), observer);
    if (observer.indexing)
        observer.indexing();
    indexes.rebuild(observer.indexing);
    transaction.commit();
}

Result run(const QString& oldFolder, const QString& newFolder, const Observer& observer)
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
    TargetConnection target(newPath);
    copy(*old, target.db(), observer);
    return Result::Done;
}

} // namespace Upgrade
