// SPDX-License-Identifier: GPL-2.0-or-later
// The register's own record of who changed what, and of who took each payment: written by the
// store for the program's writes and for plain statements alike, on both stores; added to a file
// made before; kept by what moves rows; paused for a bulk step.
#include "data1.h"
#include "datafilecheck.h"
#include "errors.h"
#include "feepayment.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "serverlayout.h"
#include "sql.h"
#include "sqlitebackup.h"
#include "testfolder.h"
#include "trail.h"
#include "trailentries.h"
#include "vehicleregister.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTest>
#include <QUrl>

namespace {

// One row of 操作记录 read as text. A null column and an empty one both come out as an empty string,
// so the tests check for emptiness and never for null.
struct Entry {
    QString clerk, computer, table, action, plate, before, after;
};

// Newest means highest rowid, not latest time, so entries written at the same moment still have an
// order. With no entries at all it returns empty strings, and the caller's comparison fails
// instead of reading an invalid query.
Entry lastEntry(const QSqlDatabase& db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select 操作员, 电脑, 表名, 动作, 车号, 旧值, 新值 from 操作记录 order by rowid desc limit 1"));
    if (!q.next())
        return {};
    Entry e;
    e.clerk = q.value(0).toString();
    e.computer = q.value(1).toString();
    e.table = q.value(2).toString();
    e.action = q.value(3).toString();
    e.plate = q.value(4).toString();
    e.before = q.value(5).toString();
    e.after = q.value(6).toString();
    return e;
}

// Tests compare this with a count they took earlier, never with a fixed number, because the
// vehicle added in init() has already left an entry of its own.
qint64 entries(const QSqlDatabase& db)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from 操作记录")).toLongLong();
}

} // namespace

// Every test starts from a new register holding the single vehicle 鲁A10001, opens it through
// TData1 or a plain connection, writes, and then reads 操作记录 and 缴费经手 back. The same test bodies
// serve a file and a server register. What differs between the two is kept in expectedWho() and in
// the skips at the head of the tests that fit only one store.
class TestTrail : public QObject {
    Q_OBJECT
private:
    // Built in init() and dropped in cleanup(). A TData1 is a local of its test, so its connection
    // is gone before the folder is.
    std::unique_ptr<TestFolder> m_folder;

    // Who the store names: the program's identity in a file, the login and host on the server.
    QPair<QString, QString> expectedWho(const QSqlDatabase& db) const
    {
        // The name given in init() does not count on the server: there the clerk is the login
        // itself, and the computer is this machine's own name. session_user stays the login even
        // where current_user changes, as it does inside a function that runs with its owner's
        // rights.
        if (m_folder->onServer())
            return {Sql::scalar(db, QStringLiteral("select session_user")).toString(), QSysInfo::machineHostName()};
        return {QStringLiteral("张三"), QStringLiteral("前台电脑")};
    }

private slots:
    void init()
    {
        // Set before the folder is made, so the identity is already in place when the register and
        // its first vehicle are written.
        Sql::setSessionIdentity(QStringLiteral("张三"), QStringLiteral("前台电脑"));
        m_folder = std::make_unique<TestFolder>();
        m_folder->addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("1"));
    }
    void cleanup()
    {
        m_folder.reset();
        // The identity belongs to no connection or folder and would outlast the test, so it is put
        // back to no clerk and this machine's name.
        Sql::setSessionIdentity(QString(), QSysInfo::machineHostName());
    }

    // Each table through a dataset of the program: the insert, an update of one field and the
    // delete, each one entry naming who, where, the row's plate and the values.
    void everyChangeOfEveryTableIsOneEntry_data()
    {
        // first and second are the typed values written through the dataset; firstText and
        // secondText are how the record must spell them.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::newRow("车辆") << "车辆" << "颜色" << QVariant("红") << QVariant("蓝") << "红" << "蓝";
        // Numbers are recorded without needless decimals: 350.5 stays "350.5", while 120.0 becomes
        // "120".
        QTest::newRow("买费") << "买费" << "金额" << QVariant(350.5) << QVariant(120.0) << "350.5" << "120";
        QTest::newRow("驾驶员") << "驾驶员" << "驾驶员" << QVariant("李四") << QVariant("王五") << "李四" << "王五";
        // Dates are recorded in ISO form, whatever the locale.
        QTest::newRow("车票") << "车票" << "购买日期" << QVariant(QDate(2024, 3, 1)) << QVariant(QDate(2024, 3, 2))
                            << "2024-03-01" << "2024-03-02";
        QTest::newRow("历任车主") << "历任车主" << "车主姓名" << QVariant("赵六") << QVariant("钱七") << "赵六" << "钱七";
        QTest::newRow("收入") << "收入" << "收入金额" << QVariant(10.0) << QVariant(20.25) << "10" << "20.25";
        QTest::newRow("支出") << "支出" << "项目" << QVariant("油费") << QVariant("修车") << "油费" << "修车";
        QTest::newRow("出勤") << "出勤" << "姓名" << QVariant("甲") << QVariant("乙") << "甲" << "乙";
        QTest::newRow("财产") << "财产" << "名称" << QVariant("电脑") << QVariant("桌子") << "电脑" << "桌子";
        // a1 and A1 differ only in case. A trigger comparing old and new without regard to case
        // would miss this update, and the count after the edit would be one short.
        QTest::newRow("职工 (case only)") << "职工" << "工号" << QVariant("a1") << QVariant("A1") << "a1" << "A1";
        QTest::newRow("车辆 yes/no") << "车辆" << "报停" << QVariant(true) << QVariant(false) << "是" << "否";
    }
    void everyChangeOfEveryTableIsOneEntry()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const auto [clerk, computer] = expectedWho(db);
        // The condition is never true, so no rows are read; the empty result still carries the
        // column names, which tell whether the table has a 车号. For a table without one, the
        // entry's plate must be empty.
        const bool plated = Sql::exec(db, QStringLiteral("select * from %1 where 1 = 0").arg(table)).record().contains(QStringLiteral("车号"));
        const QString plate = plated ? QStringLiteral("鲁A10001") : QString();

        Dataset rows(QStringLiteral("rows"));
        rows.setConnection(db);
        rows.setCommandText(QStringLiteral("select * from ") + table);
        rows.open();
        // Counted just before the first write; each step below must raise it by exactly one.
        const qint64 before = entries(db);
        rows.append();
        // A new vehicle needs a plate of its own, as 鲁A10001 is taken by init(). Rows of the other
        // plated tables point to that existing vehicle, and tables without a plate take neither
        // branch.
        if (plated && table != u"车辆")
            rows.setFieldValue(QStringLiteral("车号"), plate);
        else if (table == u"车辆")
            rows.setFieldValue(QStringLiteral("车号"), QStringLiteral("鲁A20002"));
        rows.setFieldValue(field, first);
        rows.post();
        const QString rowPlate = table == u"车辆" ? QStringLiteral("鲁A20002") : plate;
        Entry e = lastEntry(db);
        QCOMPARE(entries(db), before + 1);
        QCOMPARE(e.table, table);
        QCOMPARE(e.action, QStringLiteral("增加"));
        QCOMPARE(e.clerk, clerk);
        QCOMPARE(e.computer, computer);
        QCOMPARE(e.plate, rowPlate);
        // The text is a list of field=value pairs joined by "; ". An insert also lists other
        // fields, such as the plate, so the pair is looked for among the parts. Comparing whole
        // parts keeps 金额=10 from being found inside 收入金额=10 or 金额=100.
        QVERIFY2(e.after.split(QStringLiteral("; ")).contains(field + QLatin1Char('=') + firstText), qPrintable(e.after));
        QVERIFY(e.before.isEmpty());

        // Only one field changes here, so old and new text must each be exactly one pair, for
        // example 金额=350.5 before and 金额=120 after. Any unchanged field listed as well would break
        // the comparison.
        rows.edit();
        rows.setFieldValue(field, second);
        rows.post();
        e = lastEntry(db);
        QCOMPARE(entries(db), before + 2);
        QCOMPARE(e.action, QStringLiteral("修改"));
        QCOMPARE(e.before, field + QLatin1Char('=') + firstText);
        QCOMPARE(e.after, field + QLatin1Char('=') + secondText);

        // Stored again unchanged: nothing happened, nothing recorded.
        Sql::exec(db, QStringLiteral("update %1 set %2 = %2").arg(table, field));
        // The update touches every row of the table, for 车辆 both the one from init() and the new
        // one, yet the count stays where it was.
        QCOMPARE(entries(db), before + 2);

        // Deleted by key, so that only the new row goes. For 车辆 an unrestricted delete would also
        // take the vehicle from init() and add a second entry.
        Sql::exec(db, QStringLiteral("delete from %1 where rowid = ?").arg(table), {rows.currentKey()});
        e = lastEntry(db);
        QCOMPARE(entries(db), before + 3);
        QCOMPARE(e.action, QStringLiteral("删除"));
        QCOMPARE(e.plate, rowPlate);
        // A deleted row is recorded with the values it held last, hence the second value and not
        // the first. There is no new row, so the new text is empty.
        QVERIFY2(e.before.split(QStringLiteral("; ")).contains(field + QLatin1Char('=') + secondText), qPrintable(e.before));
        QVERIFY(e.after.isEmpty());
    }

    // A write on the program's connection by a statement of its own, not the dataset's, is
    // recorded all the same, inside its transaction: rolled back, the entry goes with it.
    void plainStatementsAreRecordedInTheirTransaction()
    {
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const qint64 before = entries(db);
        {
            // Never committed: the end of this block rolls back both the update and its entry. The
            // count inside the block shows that the entry was there before it was undone.
            Transaction t(db);
            Sql::exec(db, QStringLiteral("update 车辆 set 手机 = '13900000000' where 车号 = '鲁A10001'"));
            QCOMPARE(entries(db), before + 1);
        }
        QCOMPARE(entries(db), before);
        Sql::exec(db, QStringLiteral("update 车辆 set 手机 = '13900000000' where 车号 = '鲁A10001'"));
        const Entry e = lastEntry(db);
        QCOMPARE(e.after, QStringLiteral("手机=13900000000"));
        // The vehicle had no phone number, and an empty old value is written as the field name and
        // an equals sign with nothing after it.
        QCOMPARE(e.before, QStringLiteral("手机="));
        QCOMPARE(e.plate, QStringLiteral("鲁A10001"));
    }

    // The payment names who took it and where; the record follows the payment's key, and goes
    // when the payment goes.
    void paymentRecordsItsHandler()
    {
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const auto [clerk, computer] = expectedWho(db);
        QCOMPARE(storeFeePayment(db, {QStringLiteral("鲁A10001"), QStringLiteral("规费"), QDate(2024, 1, 1),
                                      QDate(2024, 1, 31), QStringLiteral("321.5")}),
                 FeeStored::Stored);
        // The payment just stored has the highest key. 缴费经手 points to it through 行号, which is what
        // ties a payment to its handler.
        const qint64 key = Sql::scalar(db, QStringLiteral("select max(rowid) from 买费")).toLongLong();
        QCOMPARE(Trail::handlerOf(db, key), clerk);
        QCOMPARE(Sql::scalar(db, QStringLiteral("select 电脑 from 缴费经手 where 行号 = ?"), {key}).toString(), computer);
        Sql::exec(db, QStringLiteral("delete from 买费 where rowid = ?"), {key});
        // A handler left behind would be wrongly credited if its key were ever given to another
        // payment.
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from 缴费经手")).toInt(), 0);
    }

    // A bulk step writes one entry of its own, none per row, and leaves the records on after.
    void aPausedBulkStepIsOneEntry()
    {
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const qint64 before = entries(db);
        {
            // The transaction is opened before the pause, so that undoing it also undoes the pause
            // if a step in between fails.
            Transaction t(db);
            Trail::Pause pause(db);
            for (int i = 0; i < 20; ++i)
                Sql::exec(db, QStringLiteral("insert into 买费 (车号, 金额, 费别) values ('鲁A10001', ?, '规费')"), {i});
            // The records are on again before the commit, so the pause never reaches the writes
            // that follow this transaction.
            pause.resume();
            Trail::record(db, QStringLiteral("买费"), QStringLiteral("导入"), QStringLiteral("20 笔缴费"));
            t.commit();
        }
        // Twenty inserts under the pause add nothing and record() adds one, so the total is before
        // + 1, not before + 21.
        QCOMPARE(entries(db), before + 1);
        QCOMPARE(lastEntry(db).after, QStringLiteral("20 笔缴费"));
        // The pause covers the handlers too: the twenty payments are stored, but none has a row in
        // 缴费经手.
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from 缴费经手")).toInt(), 0);
        // An ordinary insert after the commit is recorded again, which shows that the pause ended
        // with its step.
        Sql::exec(db, QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A10001', 1)"));
        QCOMPARE(entries(db), before + 2);
    }

    // A pause whose scope ends without resume() turns the records on again before the commit;
    // one left by an error leaves that to the rollback.
    void aPauseEndsWithItsScope()
    {
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const qint64 before = entries(db);
        {
            Transaction t(db);
            { Trail::Pause pause(db); }
            // The pause has already gone out of scope in the inner block, so its destructor has
            // turned the records on by the time of this commit.
            t.commit();
        }
        try {
            Transaction t(db);
            // Declared after the transaction and therefore destroyed first when the error unwinds;
            // the rollback follows and restores the state from before the pause.
            Trail::Pause pause(db);
            throw AppError(QStringLiteral("中途出错"));
        } catch (const AppError&) {
        }
        // There is one vehicle, so this update gives one entry. Had either pause above outlived
        // its block, it would give none.
        Sql::exec(db, QStringLiteral("update 车辆 set 颜色 = '紫'"));
        QCOMPARE(entries(db), before + 1);
        QCOMPARE(lastEntry(db).after, QStringLiteral("颜色=紫"));
    }

    // An import replaces the vehicles as one entry with its counts, none per row, and keeps
    // what was recorded before.
    void anImportIsOneEntry()
    {
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        // Leaves an entry from before the import; if replacing the vehicles emptied the record,
        // the count below would fall instead of rising by one.
        Sql::exec(db, QStringLiteral("update 车辆 set 颜色 = '红'"));
        const qint64 before = entries(db);
        VehicleRegister::replaceAll(db, {QStringLiteral("车号"), QStringLiteral("颜色")},
                                    {{QStringLiteral("鲁A70001"), QStringLiteral("黑")}, {QStringLiteral("鲁A70002"), QStringLiteral("白")},
                                     {QStringLiteral("鲁A70003"), QStringLiteral("蓝")}},
                                    2, {});
        // Row by row, this import would be four entries: one vehicle removed and three added.
        QCOMPARE(entries(db), before + 1);
        const Entry e = lastEntry(db);
        QCOMPARE(e.action, QStringLiteral("导入"));
        QCOMPARE(e.after, QStringLiteral("从Excel导入：原有 1 辆车，导入 3 辆车"));
        QCOMPARE(e.clerk, expectedWho(db).first);
        // Row records must be on again after the import: this single delete brings the total to
        // before + 2.
        Sql::exec(db, QStringLiteral("delete from 车辆 where 车号 = '鲁A70001'"));
        QCOMPARE(entries(db), before + 2);
    }

    // The window's list: newest first, within the dates, of one clerk, of plates containing a text.
    void listingFilters_data()
    {
        QTest::addColumn<QString>("clerk");
        QTest::addColumn<QString>("plate");
        // Counted back from today with both ends included: 0 is today alone, 2 is today and the
        // two days before it.
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QStringList>("expected"); // 表名/动作/车号 of each entry, newest first
        // The entry at 00:00:00 two days ago is the first inside the range, and the one at
        // 23:59:59 on the day before is just outside it, so 鲁A10003 appears in no expected list.
        QTest::newRow("everything of three days") << "" << "" << 2
                                                  << QStringList{"买费/删除/鲁A10002", "车辆/修改/鲁A10001", "车辆/增加/鲁A10002",
                                                                 "职工/增加/"};
        QTest::newRow("today") << "" << "" << 0 << QStringList{"买费/删除/鲁A10002", "车辆/修改/鲁A10001"};
        QTest::newRow("one clerk") << "李四" << "" << 2 << QStringList{"车辆/修改/鲁A10001", "职工/增加/"};
        QTest::newRow("part of a plate") << "" << "10002" << 2 << QStringList{"买费/删除/鲁A10002", "车辆/增加/鲁A10002"};
        // The underscore stands for any one character in a LIKE pattern. Passed on as it is,
        // A1000_ would find 鲁A10001 and 鲁A10002; it has to be taken as a plain character.
        QTest::newRow("a plate with a wildcard matches nothing") << "" << "A1000_" << 2 << QStringList{};
    }
    void listingFilters()
    {
        QFETCH(QString, clerk);
        QFETCH(QString, plate);
        QFETCH(int, daysBack);
        QFETCH(QStringList, expected);
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        // Removes the entry left by init(), which would otherwise show up among today's.
        Sql::exec(db, QStringLiteral("delete from 操作记录"));
        // Read once, so that the entries and the range asked for agree even if midnight passes
        // during the test.
        const QDate today = QDate::currentDate();
        const auto entry = [&](const QDate& day, const char* time, const char* who, const char* table, const char* action,
                               const char* plateText) {
            // An empty plate is bound as null, like an entry of a table that has no plates. It
            // reads back as empty text, which gives the expected 职工/增加/ with nothing after the
            // last slash.
            Sql::exec(db, QStringLiteral("insert into 操作记录 (时间, 操作员, 表名, 动作, 车号) values (?, ?, ?, ?, ?)"),
                      {day.toString(Qt::ISODate) + QLatin1Char(' ') + QString::fromUtf8(time), QString::fromUtf8(who),
                       QString::fromUtf8(table), QString::fromUtf8(action),
                       *plateText ? QVariant(QString::fromUtf8(plateText)) : QVariant()});
        };
        entry(today.addDays(-3), "23:59:59", "张三", "车辆", "删除", "鲁A10003");
        entry(today.addDays(-2), "00:00:00", "李四", "职工", "增加", "");
        entry(today.addDays(-1), "12:00:00", "张三", "车辆", "增加", "鲁A10002");
        entry(today, "08:00:00", "李四", "车辆", "修改", "鲁A10001");
        entry(today, "09:30:00", "张三", "买费", "删除", "鲁A10002");
        QStringList got;
        for (const QStringList& row : TrailEntries::read(db, {today.addDays(-daysBack), today, clerk, plate}, 100))
            got << row[3] + QLatin1Char('/') + row[4] + QLatin1Char('/') + row[5];
        QCOMPARE(got, expected);
    }

    // A register made before the records opens with them, added once; a second open changes
    // nothing.
    void aFileMadeBeforeGetsTheRecords()
    {
        SKIP_ON_SERVER();
        // A payment that is already there when the records are added, so the upgrade is tried on a
        // file with rows in it.
        m_folder->exec(QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A10001', 5)"));
        // The whole schema as text, sorted by name so that the order of creation does not matter.
        // coalesce is needed because SQLite keeps no SQL for the indexes it makes itself, and
        // joining with null would lose the entire line.
        const auto catalogue = [this] {
            QStringList out;
            QSqlQuery q = Sql::exec(Sql::openExisting(m_folder->dataFile(), QStringLiteral("catalogue"), true),
                                    QStringLiteral("select type || ' ' || name || ' ' || coalesce(sql, '') from sqlite_master order by name"));
            while (q.next())
                out << q.value(0).toString();
            QSqlDatabase::removeDatabase(QStringLiteral("catalogue"));
            return out;
        };
        const QStringList full = catalogue();
        {
            QSqlDatabase db = Sql::openExisting(m_folder->dataFile(), QStringLiteral("strip"));
            // All names are collected before the first drop, so nothing is still reading
            // sqlite_master while its rows disappear. The triggers sit on the recorded tables and
            // would not go along with 操作记录, so each one is dropped by name.
            QSqlQuery q = Sql::exec(db, QStringLiteral("select name from sqlite_master where type = 'trigger'"));
            QStringList triggers;
            while (q.next())
                triggers << q.value(0).toString();
            for (const QString& t : triggers)
                Sql::exec(db, QStringLiteral("drop trigger \"%1\"").arg(t));
            Sql::exec(db, QStringLiteral("drop table 操作记录"));
            Sql::exec(db, QStringLiteral("drop table 缴费经手"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("strip"));
        // Checks that the stripping worked. If the records were still there, the comparisons below
        // would pass without the opening having added anything.
        QVERIFY(!catalogue().join(QLatin1Char('\n')).contains(QStringLiteral("操作记录")));
        { TData1 data(m_folder->dataLocation()); }
        // Merely opening and closing the register has to bring back the same tables and triggers,
        // down to their SQL text.
        QCOMPARE(catalogue(), full);
        { TData1 again(m_folder->dataLocation()); }
        QCOMPARE(catalogue(), full);
        // An equal schema shows only that the triggers exist; this write shows that they work on
        // the upgraded file.
        m_folder->exec(QStringLiteral("update 车辆 set 颜色 = '白'"));
        QCOMPARE(m_folder->scalar(QStringLiteral("select 新值 from 操作记录 order by rowid desc limit 1")).toString(),
                 QStringLiteral("颜色=白"));
    }

    // A server register whose triggers share one function of an older making gets each table's
    // own function when its owner opens it, and the old function goes.
    void aServerRegisterOfAnOlderMakingGetsItsOwnTriggers()
    {
        if (!m_folder->onServer())
            QSKIP("about the database server's triggers");
        { TData1 data(m_folder->dataLocation()); }
        // A stand-alone function that records nothing. PostgreSQL ignores what an AFTER row
        // trigger returns, so NULL does no harm to the write itself.
        m_folder->exec(QStringLiteral("CREATE FUNCTION taxi_trail_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$"));
        // The opening above has already made a trigger of this name on 车辆; replacing it points
        // that trigger at the shared function.
        m_folder->exec(QStringLiteral("CREATE OR REPLACE TRIGGER 操作记录 AFTER INSERT OR UPDATE OR DELETE ON 车辆 FOR EACH ROW "
                                      "EXECUTE FUNCTION taxi_trail_row()"));
        // Reads from the system catalogue which function the trigger really calls, since the
        // trigger's name is the same before and after.
        const auto functionOfVehicles = [this] {
            return m_folder->scalar(QStringLiteral("select p.proname::text from pg_trigger t join pg_proc p on p.oid = t.tgfoid"
                                                   " where t.tgrelid = '车辆'::regclass and t.tgname = '操作记录'")).toString();
        };
        QCOMPARE(functionOfVehicles(), QStringLiteral("taxi_trail_row"));
        { TData1 data(m_folder->dataLocation()); }
        QCOMPARE(functionOfVehicles(), QStringLiteral("taxi_trail_车辆"));
        // to_regprocedure gives null for a function that does not exist instead of raising an
        // error. PostgreSQL refuses a plain drop while a trigger still uses the function, so the
        // triggers must be moved to their own functions first.
        QVERIFY(m_folder->scalar(QStringLiteral("select to_regprocedure('taxi_trail_row()') is null")).toBool());
        m_folder->exec(QStringLiteral("update 车辆 set 颜色 = '白'"));
        QCOMPARE(m_folder->scalar(QStringLiteral("select 新值 from 操作记录 order by rowid desc limit 1")).toString(),
                 QStringLiteral("颜色=白"));
    }

    // What moves a register's rows keeps each payment's key, so its handler stays its own: the
    // restore's reading into a fresh file, the page copy, and VACUUM.
    void paymentKeysSurviveWhatMovesRows()
    {
        SKIP_ON_SERVER();
        {
            TData1 data(m_folder->dataLocation());
            // The amount doubles as the fee type, so the four payments differ although plate and
            // period are the same.
            for (const char* amount : {"1", "2", "3", "4"})
                storeFeePayment(data.ADOConnection1, {QStringLiteral("鲁A10001"), QString::fromUtf8(amount), QDate(2024, 1, 1),
                                                      QDate(2024, 1, 31), QString::fromUtf8(amount)});
            // Leaves gaps in the keys. If they ran from 1 to 4, keys 2 and 4 remain; a copy that
            // numbered the rows afresh as 1 and 2 would leave the payment of 2 without a handler
            // and give 张三2 to the payment of 4.
            Sql::exec(data.ADOConnection1, QStringLiteral("delete from 买费 where 金额 in (1, 3)"));
            // Marks each handler with the amount of its own payment, so a mix-up becomes visible.
            // The cast makes the suffix 2 rather than 2.0.
            Sql::exec(data.ADOConnection1, QStringLiteral("update 缴费经手 set 经手人 = 经手人 || cast(买费.金额 as integer) from 买费 where 买费.rowid = 行号"));
        }
        const QString expected = QStringLiteral("张三2,张三4");
        const auto handlers = [](const QString& file) {
            const QString name = QStringLiteral("check-") + file.section(QLatin1Char('/'), -1);
            QString out;
            {
                QSqlDatabase db = Sql::openExisting(file, name, true);
                // The inner query sorts by amount before the names are joined, so the result does
                // not depend on how the rows lie in the file.
                out = Sql::scalar(db, QStringLiteral("select group_concat(经手人, ',') from (select 经手人 from 买费 "
                                                     "join 缴费经手 on 行号 = 买费.rowid order by 金额)")).toString();
            }
            // The block above has ended, so no handle to the connection is left; Qt complains when
            // a connection is removed while still in use.
            QSqlDatabase::removeDatabase(name);
            return out;
        };
        QCOMPARE(handlers(m_folder->dataFile()), expected);
        const QString restored = m_folder->file(QStringLiteral("restored.vhx"));
        DataFileCheck::copyInto(m_folder->dataFile(), restored);
        QCOMPARE(handlers(restored), expected);
        const QString copied = m_folder->file(QStringLiteral("copied.vhx"));
        SqliteBackup::copyFile(m_folder->dataFile(), copied);
        QCOMPARE(handlers(copied), expected);
        // SQLite may renumber the rows during VACUUM in a table whose rowid is not declared as an
        // INTEGER PRIMARY KEY, so handlers would lose their payments if the key were left
        // implicit.
        m_folder->exec(QStringLiteral("VACUUM"));
        QCOMPARE(handlers(m_folder->dataFile()), expected);
    }

    // A restore takes the copy's rows but keeps the register's record, adding its own entry.
    void aRestoreKeepsTheRegistersRecord()
    {
        SKIP_ON_SERVER();
        const QString copy = m_folder->file(QStringLiteral("copy.vhx"));
        // Copied before the two updates, so the register's record is two entries ahead of the
        // copy's.
        SqliteBackup::copyFile(m_folder->dataFile(), copy);
        m_folder->exec(QStringLiteral("update 车辆 set 颜色 = '绿'"));
        m_folder->exec(QStringLiteral("update 车辆 set 颜色 = '黄'"));
        const QString clean = m_folder->file(QStringLiteral("clean.vhx"));
        DataFileCheck::copyInto(copy, clean);
        // The first file receives the record held by the second, followed by one entry for the
        // restore with the given text.
        Trail::carryOver(clean, m_folder->dataFile(), QStringLiteral("从副本恢复"));
        const auto entries = [](const QString& file) {
            QStringList out;
            {
                QSqlDatabase db = Sql::openExisting(file, QStringLiteral("entries"), true);
                QSqlQuery q = Sql::exec(db, QStringLiteral("select 动作 || ' ' || coalesce(新值, '') from 操作记录 order by rowid"));
                while (q.next())
                    out << q.value(0).toString();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("entries"));
            return out;
        };
        QCOMPARE(entries(clean), entries(m_folder->dataFile()) + QStringList{QStringLiteral("恢复数据 从副本恢复")});
        // Position 0 is the vehicle added in init(). The two colour changes come after it although
        // the copy was made before them, so they can only have come from the register.
        QCOMPARE(entries(clean).mid(1, 2), (QStringList{QStringLiteral("修改 颜色=绿"), QStringLiteral("修改 颜色=黄")}));
    }

    // Another tool on the file (without the program's functions) reads everything; a write to a
    // recorded table fails rather than go unrecorded.
    void anotherToolReadsButCannotWriteUnrecorded()
    {
        SKIP_ON_SERVER();
        // Opened directly through Qt and not through Sql, so the connection lacks the SQL
        // functions that the program adds to its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tool"));
        db.setDatabaseName(m_folder->dataFile());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select count(*) from 车辆")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(!q.exec(QStringLiteral("update 车辆 set 颜色 = '黑'")));
            // The trigger calls taxi_clerk, which this connection does not know, so SQLite rejects
            // the whole statement and names the function in its error.
            QVERIFY2(q.lastError().text().contains(QStringLiteral("taxi_clerk")), qPrintable(q.lastError().text()));
        }
        db.close();
        // Lets go of the last handle, which has to happen before the connection can be removed by
        // name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tool"));
        QCOMPARE(m_folder->scalar(QStringLiteral("select count(*) from 车辆 where 颜色 = '黑'")).toInt(), 0);
    }

    // On the server a clerk's login writes payments (recorded under its name) but can neither
    // change nor delete a record, nor switch the records off for itself.
    void aClerkLoginCannotTouchTheRecords()
    {
        SKIP_WITHOUT_SERVER();
        ServerDatabase admin(false);
        QSqlDatabase owner = admin.db();
        // Roles belong to the whole database server and not to one database, so part of the test
        // database's name makes this one distinct. Lower case matters because PostgreSQL folds an
        // unquoted name to it, and the recorded name is later compared with this string.
        const QString login = QStringLiteral("trail_clerk_") + admin.name().right(8).toLower();
        // CREATE ROLE has no "if not exists" form, hence the check. The role may be shared with
        // other databases on the server, so it is not dropped at the end.
        Sql::exec(owner, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'taxi_clerk') "
                                        "THEN CREATE ROLE taxi_clerk NOLOGIN; END IF; END $$"));
        Sql::exec(owner, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'clerk-pw' IN ROLE taxi_clerk").arg(login));
        // Also runs when a check fails and the test returns early. What the login owns or was
        // granted goes first, as PostgreSQL will not drop a role that still has any. The bare
        // QSqlQuery calls report failure without throwing, which matters in a scope guard.
        const auto dropLogin = qScopeGuard([&] {
            QSqlQuery(owner).exec(QStringLiteral("DROP OWNED BY %1").arg(login));
            QSqlQuery(owner).exec(QStringLiteral("DROP ROLE %1").arg(login));
        });
        {
            Transaction t(owner);
            for (const QString& statement : ServerLayout::statements())
                Sql::exec(owner, statement);
            t.commit();
        }
        // What the accounts' layout grants a clerk on the register's own tables.
        Sql::exec(owner, QStringLiteral("GRANT SELECT, INSERT, UPDATE ON 车辆, 买费 TO taxi_clerk"));
        Sql::exec(owner, QStringLiteral("insert into 车辆 (车号) values ('鲁A10001')"));

        const QString name = QStringLiteral("clerk-") + login;
        {
            QSqlDatabase clerk = Sql::openServerAs(admin.url(), name, login, QStringLiteral("clerk-pw"));
            QCOMPARE(storeFeePayment(clerk, {QStringLiteral("鲁A10001"), QStringLiteral("规费"), QDate(2024, 1, 1),
                                             QDate(2024, 1, 31), QStringLiteral("100")}),
                     FeeStored::Stored);
            QCOMPARE(Sql::scalar(clerk, QStringLiteral("select 经手人 from 缴费经手")).toString(), login);
            // Even a direct insert is refused, although the clerk's payment has just left an
            // entry. The triggers must therefore write with rights that the clerk itself does not
            // have.
            for (const char* statement : {"delete from 操作记录", "update 操作记录 set 操作员 = 'x'", "delete from 缴费经手",
                                          "update 缴费经手 set 经手人 = 'x'", "insert into 操作记录 (操作员) values ('x')"})
                QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(clerk, QString::fromUtf8(statement)));
            // Asking for the records to pause does not silence them for a clerk.
            {
                // The same steps that silence the records for a bulk step raise no error here, but
                // the colour change between them is still recorded.
                Transaction t(clerk);
                Trail::Pause pause(clerk);
                Sql::exec(clerk, QStringLiteral("update 车辆 set 颜色 = '灰'"));
                pause.resume();
                t.commit();
            }
            clerk.close();
        }
        QSqlDatabase::removeDatabase(name);
        // One entry for the payment and one for the colour. The five refused statements leave
        // none, and the vehicle added by the owner is under another name.
        QCOMPARE(Sql::scalar(owner, QStringLiteral("select count(*) from 操作记录 where 操作员 = ?"), {login}).toInt(), 2);
        QCOMPARE(Sql::scalar(owner, QStringLiteral("select 新值 from 操作记录 where 表名 = '车辆' and 操作员 = ?"), {login}).toString(),
                 QStringLiteral("颜色=灰"));
    }
};

// Runs the tests without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestTrail)
#include "tst_trail.moc"
