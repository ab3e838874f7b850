// SPDX-License-Identifier: GPL-2.0-or-later
// The import from an old installation's folder into a new one, through the old-layout file.
#include "demodata.h"
#include "errors.h"
#include "oldfile.h"
#include "oldinstallation.h"
#include "registerholder.h"
#include "sql.h"
#include "testfolder.h"
#include "upgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// The tables whose imported rows join the ones already there. 车辆 and 买费 are replaced and 历任车主 is
// left alone, so 7 + 2 + 1 accounts for the ten names in kAllTables.
const QStringList kAddedTables{"车票", "驾驶员", "财产", "出勤", "收入", "支出", "职工"};
// The tables counts() looks at. A table left out here would read as 0 through the map's
// operator[], both before and after, and its comparison would prove nothing.
const QStringList kAllTables{"车辆", "驾驶员", "买费", "车票", "历任车主", "收入", "支出", "出勤", "财产", "职工"};

// A new installation holding the sample rows: 5 vehicles with their drivers and tickets, 4 fees,
// the company's books, and one previous owner.
struct NewInstallation : TestFolder {
    // The handle from openExisting lives only until the end of the fill statement. That order
    // matters: removeDatabase wants no QSqlDatabase still using the connection, and the name must
    // be free again for the next installation.
    NewInstallation()
    {
        const QString name = QStringLiteral("sample");
        DemoData::fill(Sql::openExisting(dataFile(), name), {5, 4, true});
        QSqlDatabase::removeDatabase(name);
        // Puts a row into the one table the import leaves alone, so a run that emptied 历任车主 would
        // show up in the counts.
        exec(QStringLiteral("insert into 历任车主 (车号, 车主姓名) values ('鲁A10000', '前车主')"));
    }
    // The table name is pasted into the statement unquoted, so it has to be a plain identifier
    // such as the ones listed above.
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    // A snapshot by table name. Tests take one before and one after a run and compare the entries.
    QMap<QString, int> counts()
    {
        QMap<QString, int> out;
        for (const QString& table : kAllTables)
            out[table] = count(table);
        return out;
    }
};

// The old file read row by row through the program, as a file of another kind than SQLite is.
class RowByRowOldFile : public OldFile {
public:
    // Forwards kindOf() and table() to the really opened file but not sqlitePath(), whose answer
    // therefore stays empty. reportsTheCountsItLeaves checks that difference before relying on it.
    explicit RowByRowOldFile(const QString& path) : m_file(OldFile::open(path)) {}
    Kind kindOf(const QString& name) override { return m_file->kindOf(name); }
    std::unique_ptr<OldTable> table(const QString& name) override { return m_file->table(name); }

private:
    // Owned here, because the tables handed out by table() come from this file; keep the wrapper
    // alive while they are in use.
    std::unique_ptr<OldFile> m_file;
};

} // namespace

// Runs the import between throwaway installations and judges it by what is left on disk. Most
// tests go through Upgrade::run with two folders; two call Upgrade::copy on an opened file to
// reach past the checks in run. The test functions build their own OldInstallation and
// NewInstallation, so they share no state and can run alone or in another order. Qt Test calls a
// _data function first and then its test once for every row. Where nothing may change, dataBytes()
// is taken beforehand and compared afterwards, which is stricter than counting rows.
class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void replacesVehiclesAndFeesAndAddsTheRest();
    void runningTwiceDoublesOnlyTheAddedTables();
    void copiesTablesInOrderWithTheirRowCounts_data();
    void copiesTablesInOrderWithTheirRowCounts();
    void reportsTheCountsItLeaves_data();
    void reportsTheCountsItLeaves();
    void findsTheFilesAsTyped_data();
    void findsTheFilesAsTyped();
    void missingFileChangesNothing_data();
    void missingFileChangesNothing();
    void failureLeavesTheNewFileAsItWas_data();
    void failureLeavesTheNewFileAsItWas();
    void asksWithTheCountsAndKeepsACopyFirst_data();
    void asksWithTheCountsAndKeepsACopyFirst();
    void refusesWhatIsNoOldRegister_data();
    void refusesWhatIsNoOldRegister();
    void refusesWhileAnotherTaxiHasTheNewFileOpen();
    void stopsWhenToldOrOutOfTime_data();
    void stopsWhenToldOrOutOfTime();
    void endlessViewEndsOnTheTimeLimit();
    void keepsTheRecordOfChangesAndIsOneEntry_data();
    void keepsTheRecordOfChangesAndIsOneEntry();
};

void TestUpgrade::replacesVehiclesAndFeesAndAddsTheRest()
{
    OldInstallation old;
    NewInstallation fresh;
    const auto before = fresh.counts();
    QCOMPARE(before["车辆"], 5);
    QCOMPARE(before["买费"], 4);
    // Kept to show at the end that the import only reads the old file.
    const QByteArray oldBytes = old.dataBytes();

    QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::Done);

    const auto after = fresh.counts();
    QCOMPARE(after["车辆"], 2);
    QCOMPARE(after["买费"], 3);
    QCOMPARE(after["历任车主"], before["历任车主"]);
    // Added tables grow by the old file's rows: with one old ticket, 车票 ends at its earlier count
    // plus 1.
    for (const QString& table : kAddedTables)
        QCOMPARE(after[table], before[table] + OldInstallation::rowsOf(table));

    // Every copied field arrives unchanged, the photo path and the rich text byte for byte.
    const QVariantMap vehicle = OldInstallation::firstVehicle();
    // The map's keys are column names, so each field is fetched by itself from the imported
    // vehicle. Comparing UTF-8 text ignores whether a value came back as a number or a string, yet
    // catches a changed character or line ending.
    for (auto it = vehicle.begin(); it != vehicle.end(); ++it) {
        const QVariant stored = fresh.scalar(QStringLiteral("select %1 from 车辆 where 车号 = '鲁A80001'").arg(it.key()));
        QCOMPARE(stored.toString().toUtf8(), it.value().toString().toUtf8());
    }
    // The fields the earlier version did not have stay empty.
    QCOMPARE(fresh.scalar("select count(*) from 车辆 where 身份证号 is null and 住址 is null and 计价器号 is null").toInt(), 2);
    // All three fees now present lack the date, which also shows that none of the four sample fees
    // survived with one.
    QCOMPARE(fresh.scalar("select count(*) from 买费 where 缴费日期 is null").toInt(), 3);
    QCOMPARE(fresh.scalar("select count(*) from 驾驶员 where 车号 = '鲁A80001' and 上岗证号 = 'SG001'"
                          " and 从业 is null and 从业资格证号 is null and 从业资格证类型 is null").toInt(), 1);
    // The sum covers the imported fees alone; a sample fee left behind with any amount would shift
    // it away from 1750.5.
    QCOMPARE(fresh.scalar("select sum(金额) from 买费").toDouble(), 1750.5);
    // 车票 goes by position, whatever the old columns were called.
    QCOMPARE(fresh.scalar("select count(*) from 车票 where 车号 = '鲁A80001' and 购买日期 = '2005-03-01'"
                          " and 面额 = 10 and 始号 = '000101' and 末号 = '000200'").toInt(), 1);
    // A leading part of 职工's columns: the rest stay empty.
    QCOMPARE(fresh.scalar("select count(*) from 职工 where 工号 = '101' and 职务 = '会计'"
                          " and 电话 is null and 入职日期 is null").toInt(), 1);

    QCOMPARE(old.dataBytes(), oldBytes);
}

// The second run replaces the first run's vehicles and fees with the same rows, so they stay at 2
// and 3. The added tables receive the old rows again without any check for duplicates: one old
// ticket makes the earlier count plus 2.
void TestUpgrade::runningTwiceDoublesOnlyTheAddedTables()
{
    OldInstallation old;
    NewInstallation fresh;
    const auto before = fresh.counts();

    QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::Done);
    QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::Done);

    const auto after = fresh.counts();
    QCOMPARE(after["车辆"], 2);
    QCOMPARE(after["买费"], 3);
    QCOMPARE(after["历任车主"], before["历任车主"]);
    for (const QString& table : kAddedTables)
        QCOMPARE(after[table], before[table] + 2 * OldInstallation::rowsOf(table));
}

void TestUpgrade::copiesTablesInOrderWithTheirRowCounts_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("without the question") << false;
    QTest::newRow("the question's counts shown again") << true;
}

// Both rows expect the same list. Asking the question needs the old file's counts early, and that
// must not change what tableStarted reports later.
void TestUpgrade::copiesTablesInOrderWithTheirRowCounts()
{
    QFETCH(bool, asked);
    OldInstallation old;
    NewInstallation fresh;
    QStringList started;
    // Starts at -1, which no row count can be, so a rowsCopied that is not called cannot pass for
    // a result.
    qint64 lastCount = -1;
    Upgrade::Observer observer;
    if (asked)
        observer.confirm = [](const Upgrade::Counts&, const Upgrade::Counts&, const QString&) { return true; };
    observer.tableStarted = [&](const QString& table, qint64 rows) {
        started << QStringLiteral("%1 %2").arg(table).arg(rows);
    };
    observer.rowsCopied = [&](qint64 rows) { lastCount = rows; };

    QCOMPARE(Upgrade::run(old.path(), fresh.path(), observer), Upgrade::Result::Done);

    // Order and counts together: vehicles first, 职工 last, and 历任车主 absent because it is not
    // imported.
    QCOMPARE(started, QStringList({"车辆 2", "车票 1", "驾驶员 1", "买费 3", "财产 1", "出勤 1", "收入 1", "支出 1", "职工 1"}));
    // The number starts again with each table. The last one, 职工, has a single row and gives 1; a
    // running total over all nine tables would give 12.
    QCOMPARE(lastCount, 1);
}

void TestUpgrade::reportsTheCountsItLeaves_data()
{
    QTest::addColumn<bool>("rowByRow");
    QTest::newRow("copied inside the engine") << false;
    QTest::newRow("copied row by row") << true;
}

// The counts the copy reports (for the closing message and the record) are those of the register
// it leaves, with the vehicles and fees replaced, however the rows came.
void TestUpgrade::reportsTheCountsItLeaves()
{
    QFETCH(bool, rowByRow);
    OldInstallation old;
    NewInstallation fresh;
    const std::unique_ptr<OldFile> oldFile =
        rowByRow ? std::make_unique<RowByRowOldFile>(old.dataFile()) : OldFile::open(old.dataFile());
    // Makes sure the row tests the way it is named for: only the wrapped file has no SQLite path.
    QCOMPARE(oldFile->sqlitePath().isEmpty(), rowByRow);
    const QString name = QStringLiteral("counted-target");
    Upgrade::Counts reported;
    {
        // The target handle is a temporary that ends with this statement, so nothing uses the
        // connection when it is removed below.
        reported = Upgrade::copy(*oldFile, Sql::openExisting(fresh.dataFile(), name));
    }
    QSqlDatabase::removeDatabase(name);

    // The report is held against the register first and against fixed numbers after that, so a
    // report and a register that are wrong in the same way still fail.
    QCOMPARE(int(reported.vehicles), fresh.count(QStringLiteral("车辆")));
    QCOMPARE(int(reported.fees), fresh.count(QStringLiteral("买费")));
    QCOMPARE(int(reported.vehicles), 2);
    QCOMPARE(int(reported.fees), 3);
    // The highest rowid is the newest entry. Its text must carry both pairs of counts, 5 and 4
    // before the import, 2 and 3 after it.
    QCOMPARE(fresh.scalar(QStringLiteral("select 新值 from 操作记录 order by rowid desc limit 1")).toString(),
             QStringLiteral("导入老版本数据：原有 5 辆车、4 笔缴费，导入后 2 辆车、3 笔缴费"));
}

void TestUpgrade::findsTheFilesAsTyped_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("/");
    QTest::newRow("trailing backslash") << QStringLiteral("\\");
}

void TestUpgrade::findsTheFilesAsTyped()
{
    QFETCH(QString, suffix);
    OldInstallation old;
    NewInstallation fresh;
    // Backslashes separate folders as they did on the office's computers.
    const QString oldFolder = QDir::toNativeSeparators(old.path()).replace('/', '\\') + suffix;

    QCOMPARE(Upgrade::run(oldFolder, fresh.path() + suffix), Upgrade::Result::Done);
    QCOMPARE(fresh.count("车辆"), 2);
}

void TestUpgrade::missingFileChangesNothing_data()
{
    QTest::addColumn<bool>("oldIsWrong");
    QTest::addColumn<int>("expected");
    QTest::newRow("wrong old folder") << true << int(Upgrade::Result::OldFileMissing);
    QTest::newRow("wrong new folder") << false << int(Upgrade::Result::NewFileMissing);
}

void TestUpgrade::missingFileChangesNothing()
{
    QFETCH(bool, oldIsWrong);
    QFETCH(int, expected);
    OldInstallation old;
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();
    // A path inside the test folder where nothing has been created, so whatever turned up there
    // would come from the run and go away with the folder.
    const QString nowhere = fresh.file(QStringLiteral("nowhere"));

    const auto result = oldIsWrong ? Upgrade::run(nowhere, fresh.path()) : Upgrade::run(old.path(), nowhere);

    QCOMPARE(int(result), expected);
    QCOMPARE(fresh.dataBytes(), before);
    // SQLite creates a missing database when it is opened in the ordinary way; the run must notice
    // the missing file without leaving an empty one behind.
    QVERIFY(!QFile::exists(nowhere + "/data.vhx"));
}

// Every row pairs one statement that spoils the old file with a piece of text the error has to
// contain, so that the message points to the table, field or rule concerned.
void TestUpgrade::failureLeavesTheNewFileAsItWas_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("error");
    // 支出 comes late: 车辆 and 买费 have been emptied and most tables copied by then.
    QTest::newRow("a column too many") << "alter table 支出 add column 备用 TEXT" << "支出";
    QTest::newRow("a listed field missing") << "alter table 车辆 drop column 下次二维" << "下次二维";
    // The old table accepts the empty 报停, and only the insert into the new one fails, so here it
    // is the target's own constraint that stops the copy.
    QTest::newRow("a value the target refuses") << "update 车辆 set 报停 = null" << "NOT NULL";
    QTest::newRow("a table missing") << "drop table 收入" << "收入";
}

void TestUpgrade::failureLeavesTheNewFileAsItWas()
{
    QFETCH(QString, damage);
    QFETCH(QString, error);
    OldInstallation broken;
    broken.exec(damage);
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();

    // QFAIL leaves the function when no exception comes. Only AppError is caught; an exception of
    // another type ends the test as a failure.
    try {
        Upgrade::run(broken.path(), fresh.path());
        QFAIL("the import should have failed");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(error), qPrintable(e.text()));
    }
    // Compares the file itself and not its row counts: the tables emptied and filled before the
    // error must be back exactly as they were.
    QCOMPARE(fresh.dataBytes(), before);

    // Nothing of the failed attempt stays open: another old folder imports at once.
    OldInstallation good;
    QCOMPARE(Upgrade::run(good.path(), fresh.path()), Upgrade::Result::Done);
    QCOMPARE(fresh.count("车辆"), 2);
}

namespace {

// Lists file names without their folder. A missing 备份 folder gives an empty list too, so callers
// need not tell "no folder" from "no copy".
QStringList copiesIn(const TestFolder& folder)
{
    return QDir(folder.file(QStringLiteral("备份"))).entryList(QDir::Files);
}

int countIn(const QString& file, const QString& table)
{
    const QString name = QStringLiteral("kept-copy");
    int rows = 0;
    {
        // The handle has a block of its own, so that it is gone before removeDatabase is called
        // and the fixed connection name can be used again.
        const QSqlDatabase db = Sql::openExisting(file, name, true);
        rows = Sql::scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

void TestUpgrade::asksWithTheCountsAndKeepsACopyFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no changes nothing") << false;
    QTest::newRow("yes replaces after keeping a copy") << true;
}

void TestUpgrade::asksWithTheCountsAndKeepsACopyFirst()
{
    QFETCH(bool, yes);
    OldInstallation old;
    NewInstallation fresh;
    const QByteArray oldBytes = old.dataBytes();
    const QByteArray before = fresh.dataBytes();
    QStringList asked;
    QString keptAt;
    Upgrade::Observer observer;
    // Notes what it was asked and says yes only if no copy exists yet and the register is
    // untouched. On the yes row an early write thus turns the answer into no, and the check for
    // Done fails.
    observer.confirm = [&](const Upgrade::Counts& from, const Upgrade::Counts& present, const QString& kept) {
        asked << QStringLiteral("%1 %2 -> %3 %4").arg(from.vehicles).arg(from.fees).arg(present.vehicles).arg(present.fees);
        keptAt = kept;
        // Asked before anything is written or copied.
        return yes && copiesIn(fresh).isEmpty() && fresh.dataBytes() == before;
    };
    Upgrade::Summary summary;

    const Upgrade::Result result = Upgrade::run(old.path(), fresh.path(), observer, &summary);

    // One entry shows that the question came exactly once: 2 vehicles and 3 fees are to replace 5
    // and 4.
    QCOMPARE(asked, QStringList{QStringLiteral("2 3 -> 5 4")});
    // Holds for both answers: the place of the copy is already settled when the question is asked,
    // though the copy does not exist yet.
    QVERIFY2(QFileInfo(keptAt).absolutePath() == QFileInfo(fresh.file(QStringLiteral("备份"))).absoluteFilePath(),
             qPrintable(keptAt));
    QCOMPARE(old.dataBytes(), oldBytes);
    // After a no the announced path stays unused: no copy is made and the register keeps its
    // bytes.
    if (!yes) {
        QCOMPARE(result, Upgrade::Result::Declined);
        QCOMPARE(fresh.dataBytes(), before);
        QCOMPARE(copiesIn(fresh), QStringList());
        return;
    }
    QCOMPARE(result, Upgrade::Result::Done);
    // Exactly one copy, under the very name the question gave.
    QCOMPARE(copiesIn(fresh), QStringList{QFileInfo(keptAt).fileName()});
    // The copy is the register as it was before the import.
    QCOMPARE(countIn(keptAt, QStringLiteral("车辆")), 5);
    QCOMPARE(countIn(keptAt, QStringLiteral("买费")), 4);
    QCOMPARE(int(summary.before.vehicles), 5);
    QCOMPARE(int(summary.after.vehicles), 2);
    QCOMPARE(int(summary.after.fees), 3);
    QCOMPARE(summary.keptCopy, keptAt);
}

// The statements of a row run in order, so a table is dropped before a view or virtual table takes
// its name. The second column is the part of the message that names the culprit; when both tables
// are missing, one message lists both.
void TestUpgrade::refusesWhatIsNoOldRegister_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QTest::newRow("another program's database") << QStringList{"drop table 车辆", "drop table 买费"} << "没有表“车辆”、“买费”";
    QTest::newRow("an endless view for 车辆")
        << QStringList{"drop table 车辆",
                       "create view 车辆 as with recursive n(i) as (select 1 union all select i + 1 from n) select i as 车号 from n"}
        << "“车辆”（视图）";
    QTest::newRow("a virtual table for 买费")
        << QStringList{"drop table 买费", "create virtual table 买费 using fts5(车号, 起计日, 止计日, 金额, 费别)"}
        << "“买费”（虚拟表）";
}

void TestUpgrade::refusesWhatIsNoOldRegister()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    OldInstallation old;
    for (const QString& statement : statements)
        old.exec(statement);
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();
    bool asked = false;
    Upgrade::Observer observer;
    // The assignment is also the return value: being asked is recorded and answered with yes. A
    // file that got as far as the question would go on to be imported and fail the checks below.
    observer.confirm = [&](const Upgrade::Counts&, const Upgrade::Counts&, const QString&) { return asked = true; };
    QElapsedTimer clock;
    clock.start();

    try {
        Upgrade::run(old.path(), fresh.path(), observer);
        QFAIL("the old file was taken");
    } catch (const Upgrade::NotOldRegister& e) {
        // The old file is blamed, by its path, never the new installation's.
        QVERIFY2(e.text().contains(named) && e.text().contains(QStringLiteral("老版本安装位置"))
                     && e.text().contains(QDir::toNativeSeparators(old.dataFile())),
                 qPrintable(e.text()));
    }
    // The view has no last row, so counting it would not end by itself. Ten seconds is ample for a
    // refusal that goes by the kind of the table alone.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!asked);
    QCOMPARE(fresh.dataBytes(), before);
    QCOMPARE(copiesIn(fresh), QStringList());
}

void TestUpgrade::refusesWhileAnotherTaxiHasTheNewFileOpen()
{
    OldInstallation old;
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();
    {
        // Holds the register open until the end of the block; the second run needs it released.
        RegisterHolder taxi(fresh.dataFile());
        // Without this check, a holder that failed to open the file would look like an import that
        // failed to notice it.
        QVERIFY(taxi.holding());
        QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::InUse);
        QCOMPARE(fresh.dataBytes(), before);
        QCOMPARE(copiesIn(fresh), QStringList());
    }
    // The side file the other program leaves behind holds nothing once it has ended.
    QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::Done);
    QCOMPARE(fresh.count("车辆"), 2);
}

// Each row leaves one reason to stop. The cancelled row has the full time limit, so only keepGoing
// can end it; the other has 0 ms and a keepGoing that stays true.
void TestUpgrade::stopsWhenToldOrOutOfTime_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("cancelled") << true << int(std::chrono::milliseconds(Upgrade::kTimeLimit).count())
                               << int(Upgrade::Result::Cancelled);
    QTest::newRow("out of time") << false << 0 << int(Upgrade::Result::TimedOut);
}

void TestUpgrade::stopsWhenToldOrOutOfTime()
{
    QFETCH(bool, cancel);
    QFETCH(int, limitMs);
    QFETCH(int, expected);
    OldInstallation old;
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();
    Upgrade::Observer observer;
    observer.keepGoing = [cancel] { return !cancel; };
    observer.timeLimit = std::chrono::milliseconds(limitMs);

    QCOMPARE(int(Upgrade::run(old.path(), fresh.path(), observer)), expected);
    QCOMPARE(fresh.dataBytes(), before);
}

// Behind the check for views: an old file that keeps the engine busy for ever is stopped by the
// time limit, with nothing written.
void TestUpgrade::endlessViewEndsOnTheTimeLimit()
{
    OldInstallation old;
    old.exec(QStringLiteral("drop table 车辆"));
    old.exec(QStringLiteral("create view 车辆 as with recursive n(i) as (select 1 union all select i + 1 from n)"
                            " select i as 车号 from n"));
    NewInstallation fresh;
    const QByteArray before = fresh.dataBytes();
    // Calls copy on the opened file, because run refuses a view before it copies anything.
    const auto oldFile = OldFile::open(old.dataFile());
    Upgrade::Observer observer;
    observer.timeLimit = std::chrono::milliseconds(300);
    QElapsedTimer clock;
    clock.start();
    {
        const QString name = QStringLiteral("endless-target");
        {
            // The target must be destroyed before its connection is removed, and the exception is
            // caught inside this block so that both happen in that order.
            const QSqlDatabase target = Sql::openExisting(fresh.dataFile(), name);
            try {
                Upgrade::copy(*oldFile, target, observer);
                QFAIL("an endless view was copied");
            } catch (const Upgrade::Stopped& stop) {
                // Stopped also serves for cancelling; the flag tells the two apart.
                QVERIFY(stop.timedOut);
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Far above the 300 ms limit to allow for a slow machine, yet low enough to show that the
    // limit reaches a statement still running inside the engine.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(fresh.dataBytes(), before);
}

// Starts a QCoreApplication, so these tests need no display. The moc file is included because the
// Q_OBJECT class is declared in a .cpp; it goes by the class declaration, so the functions defined
// below it are run as well.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

void TestUpgrade::keepsTheRecordOfChangesAndIsOneEntry_data()
{
    QTest::addColumn<bool>("madeBefore");
    QTest::newRow("new file with the record") << false;
    QTest::newRow("new file made before the record") << true;
}

// The record of changes stays as it was, with one entry for the whole upgrade and its counts;
// the replaced payments take their 经手人 along.
void TestUpgrade::keepsTheRecordOfChangesAndIsOneEntry()
{
    QFETCH(bool, madeBefore);
    OldInstallation old;
    NewInstallation fresh;
    fresh.exec(QStringLiteral("update 车辆 set 颜色 = '白' where rowid = 1"));
    // A fifth fee beside the four sample ones, which is why the entry checked below speaks of 5
    // 笔缴费.
    fresh.exec(QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A10000', 5)"));
    if (madeBefore) {
        // scalar() returns one value, so the names come joined by commas and are split again; this
        // works as long as no trigger name contains a comma.
        const QStringList names =
            fresh.scalar(QStringLiteral("select group_concat(name, ',') from sqlite_master where type = 'trigger'"))
                .toString()
                .split(QLatin1Char(','));
        // The triggers go first. Dropping a table does not remove triggers on other tables, and
        // one that still wrote to a dropped table would make later changes fail.
        for (const QString& name : names)
            fresh.exec(QStringLiteral("drop trigger \"%1\"").arg(name));
        fresh.exec(QStringLiteral("drop table 操作记录"));
        fresh.exec(QStringLiteral("drop table 缴费经手"));
    }
    // Without the table there is nothing to count, and the query itself would fail, so the older
    // file starts at 0.
    const int entries = madeBefore ? 0 : fresh.count(QStringLiteral("操作记录"));

    QCOMPARE(Upgrade::run(old.path(), fresh.path()), Upgrade::Result::Done);

    // One more entry than before, although many rows were deleted and inserted. For the older file
    // it also shows that the import created the missing table.
    QCOMPARE(fresh.count(QStringLiteral("操作记录")), entries + 1);
    QCOMPARE(fresh.scalar(QStringLiteral("select 动作 || ': ' || 新值 from 操作记录 order by rowid desc limit 1")).toString(),
             QStringLiteral("升级导入: 导入老版本数据：原有 5 辆车、5 笔缴费，导入后 2 辆车、3 笔缴费"));
    // The fees these rows belonged to have been replaced. In the older file the table must exist
    // again for the count to work at all.
    QCOMPARE(fresh.count(QStringLiteral("缴费经手")), 0);
    // And the record goes on after it.
    fresh.exec(QStringLiteral("delete from 车票"));
    // 车票 holds at least the imported ticket, so the delete has something to record. More entries
    // mean that the triggers are in place after the import, in the older file too.
    QVERIFY(fresh.count(QStringLiteral("操作记录")) > entries + 1);
}
