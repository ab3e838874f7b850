// SPDX-License-Identifier: GPL-2.0-or-later
// The import with a database server as the new installation: the same rows as into a file (from
// an old SQLite or Access file), the office's present data.vhx moved whole, and all or nothing.
#include "demodata.h"
#include "errors.h"
#include "oldfile.h"
#include "oldinstallation.h"
#include "schema.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "serverlayout.h"
#include "sql.h"
#include "tablecopy.h"
#include "testfolder.h"
#include "upgrade.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Runs the import against a real database server and judges it by comparison with SQLite: the same
// source is also copied into a file or an in-memory database, or its rows are read before the run,
// and that result is what the server must show. The helpers below turn tables and queries into
// lists of text, so that both kinds of database can be compared with one QCOMPARE. Further tests
// hold the server's rows fixed while the import is refused or fails. Named connections are opened
// in inner blocks, because a handle must be gone before its connection is removed.
const DemoData::Size kSample{5, 4, true};
const QString kOwner = QStringLiteral("insert into 历任车主 (车号, 车主姓名, 起日) values ('鲁A10000', '前车主', '2004-02-03')");

// The register's rows; the records of who changed what and who took each payment name times,
// computers and keys of their own store, and are compared apart.
QMap<QString, QStringList> everyRow(const QSqlDatabase& db)
{
    // Keyed by table name, so one comparison covers the register and a difference shows up under
    // its table. A table without rows still gets its entry, with an empty list.
    QMap<QString, QStringList> out;
    for (const QString& table : ServerLayout::tables())
        if (table != u"操作记录" && table != u"缴费经手" && table != u"收据" && table != u"收据作废")
            out[table] = tableRows(db, table);
    return out;
}

// Gives one string per row with the values joined by '|', in the order the statement yields them;
// comparisons therefore depend on its "order by". NULL and empty text come out alike: ('a', NULL,
// 3) becomes "a||3".
QStringList texts(const QSqlDatabase& db, const QString& statement)
{
    QStringList out;
    QSqlQuery query = Sql::exec(db, statement);
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

const QString kEntries = QStringLiteral("select 表名, 动作, 新值 from 操作记录 order by rowid");
const QString kEntriesWhole = QStringLiteral("select 时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值 from 操作记录 order by rowid");
// The inner join leaves out payments that have no handler recorded. Keys are not selected, so the
// lists stay comparable when payments get new ones; rows that tie in the ordering must therefore
// read the same.
const QString kHandlers = QStringLiteral("select 车号, 起计日, 金额, 经手人, h.电脑 from 买费 join 缴费经手 h on h.行号 = 买费.rowid"
                                         " order by 车号, 起计日, 金额");
// Each payment's receipt, by the payment rather than its key (the server numbers payments anew).
const QString kReceipts = QStringLiteral("select 车号, 起计日, 金额, r.收据号, v.作废原因 from 买费 join 收据 r on r.行号 = 买费.rowid"
                                         " left join 收据作废 v on v.行号 = 买费.rowid order by r.年, r.序号");

} // namespace

class TestUpgradeServer : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsIntoAFile_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::newRow("an empty database: the layout comes first") << false;
        QTest::newRow("a register with rows: 车辆 and 买费 replaced, the rest added") << true;
    }
    // The same old installation is imported twice, into a file and into the server. The file's
    // result is the expected value, so the test needs no list of rows of its own.
    void sameRowsAsIntoAFile()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(bool, withRows);
        OldInstallation old;
        TestFolder file;
        ServerDatabase server(false);
        // Both targets must start from the same rows, or the comparison afterwards would measure
        // the difference in setup. 历任车主 is not among the tables the import starts, so the row of
        // kOwner shows that such a table ends up alike in both.
        if (withRows) {
            DemoData::fill(Sql::openExisting(file.dataFile(), QStringLiteral("sample")), kSample);
            QSqlDatabase::removeDatabase(QStringLiteral("sample"));
            file.exec(kOwner);
            ServerLayout::createDatabase(server.url(), kSample);
            Sql::exec(server.db(), kOwner);
        }

        QCOMPARE(Upgrade::run(old.path(), file.path()), Upgrade::Result::Done);
        QStringList started;
        Upgrade::Observer observer;
        // Called during the run with the table and a count, which is ignored here. It writes to
        // started by reference, so that list has to outlive the run.
        observer.tableStarted = [&](const QString& table, qint64) { started << table; };
        QCOMPARE(Upgrade::run(old.path(), server.url(), observer), Upgrade::Result::Done);

        // The order counts as well as the names: failureLeavesTheServerAsItWas relies on 车辆 being
        // replaced before 买费 and 支出 are reached.
        QCOMPARE(started, (QStringList{"车辆", "车票", "驾驶员", "买费", "财产", "出勤", "收入", "支出", "职工"}));
        QMap<QString, QStringList> fileRows;
        QStringList fileEntries;
        {
            // The block ends the life of this handle before removeDatabase below; Qt warns about a
            // connection that is still in use when it is removed.
            const QSqlDatabase db = Sql::openExisting(file.dataFile(), QStringLiteral("check"));
            fileRows = everyRow(db);
            fileEntries = texts(db, kEntries);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QCOMPARE(everyRow(server.db()), fileRows);
        // One entry each for the whole upgrade, with the same counts.
        QCOMPARE(texts(server.db(), kEntries), fileEntries);
        // The upgrade adds one entry. A register with rows already holds one from its setup, which
        // makes two.
        QCOMPARE(fileEntries.size(), withRows ? 2 : 1);
    }

    // Here the source is a folder with a present data.vhx. What is expected is read from that file
    // before the run, so rows left over from the server's own sample would show as a difference.
    void presentDataFileMovesWhole()
    {
        SKIP_WITHOUT_SERVER();
        QTemporaryDir office;
        const QString path = office.filePath(QStringLiteral("data.vhx"));
        DemoData::createFile(path, {6, 80, true});
        QMap<QString, QStringList> before;
        QStringList entries, handlers, receipts;
        {
            QSqlDatabase db = Sql::openExisting(path, QStringLiteral("present"));
            Sql::exec(db, kOwner);
            // Payments taken by two clerks, some gone again, so the file's keys have gaps.
            for (const char* clerk : {"wang", "li", "wang", "li"}) {
                // The identity has to be set before the insert, since the payment's handler is
                // recorded from it. The amount is the name's length times 100: 400 for wang and
                // 200 for li.
                Sql::setSessionIdentity(QString::fromUtf8(clerk), QStringLiteral("收费机"));
                Sql::exec(db, QStringLiteral("insert into 买费 (车号, 起计日, 金额, 费别) values ('鲁A10000', '2020-01-01', ?, '规费')"),
                          {QString::fromUtf8(clerk).size() * 100});
            }
            // With the four new payments at n+1 to n+4, max(rowid) - 2 is n+2, the first one of
            // li. Two of wang and one of li remain, and the deleted key 3 leaves a gap among the
            // older payments.
            Sql::exec(db, QStringLiteral("delete from 买费 where rowid in (3, (select max(rowid) - 2 from 买费))"));
            // A voided receipt moves voided.
            Sql::exec(db, QStringLiteral("insert into 收据作废 (行号, 作废原因, 作废时间) select max(行号), '收错', '2027-01-04 10:00:00'"
                                         " from 收据"));
            // The identity is not tied to a connection and would stay in force for later writes,
            // so it is set to no clerk and this computer's name.
            Sql::setSessionIdentity(QString(), QSysInfo::machineHostName());
            // Texts with the characters that separate COPY's fields and rows, and its escape.
            Sql::exec(db, QStringLiteral("insert into 车辆 (车号, 车主照片, 备注, 报停) values (?, ?, ?, 0)"),
                      {QStringLiteral("鲁A99999"), QStringLiteral("C:\\照片\\N\\a.jpg"),
                       QStringLiteral("第一行\r\n第二行\t制表\\N 结尾\\")});
            before = everyRow(db);
            entries = texts(db, kEntriesWhole);
            handlers = texts(db, kHandlers);
            receipts = texts(db, kReceipts);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("present"));
        // Guards the setup: were the list empty, the comparison after the import would prove
        // nothing. The two payments of wang tie in the ordering but give identical text.
        QCOMPARE(handlers.size(), 3);
        // Rows already on the server give way to the file's.
        ServerDatabase server(false);
        ServerLayout::createDatabase(server.url(), kSample);
        Sql::exec(server.db(), QStringLiteral("update 车辆 set 颜色 = '灰'"));
        // Read after the update, so that anything it recorded counts among the entries the server
        // must keep.
        const QStringList serverEntries = texts(server.db(), kEntriesWhole);

        QCOMPARE(Upgrade::run(office.path(), server.url()), Upgrade::Result::Done);

        QCOMPARE(everyRow(server.db()), before);
        // The server's record keeps what it had, then the file's as it was, then the upgrade.
        const QStringList after = texts(server.db(), kEntriesWhole);
        // With m entries on the server and n in the file there must be m + n + 1 afterwards. The
        // last is left out here and checked on its own, as its text belongs to the run.
        QCOMPARE(after.mid(0, after.size() - 1), serverEntries + entries);
        QVERIFY2(after.last().contains(u"升级导入"_qs), qPrintable(after.last()));
        QCOMPARE(texts(server.db(), kHandlers), handlers);
        QCOMPARE(receipts.size(), 3);
        QCOMPARE(texts(server.db(), kReceipts), receipts);
    }

    void accessRowsArriveAsInAFile()
    {
        SKIP_WITHOUT_SERVER();
        const QString file = QStringLiteral(FIXTURES_DIR "/jet/zh_jet4.mdb");
        if (!QFile::exists(file))
            QSKIP(qPrintable(QStringLiteral("%1 is not there: the Access test files are missing").arg(file)));
        const QString table = QStringLiteral("车辆二维日期表费");
        // Listed in another order than the columns of the target and without 新列, so values land
        // correctly only if they are matched by name.
        const QStringList fields{"车主姓名电话地址备注说明", "DateCol", "车号营运证"};
        QSqlDatabase memory = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("memory"));
        memory.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(memory.open());
        Sql::exec(memory, QStringLiteral("create table %1 (车号营运证 INTEGER, DateCol DATE, 车主姓名电话地址备注说明 TEXT, 新列 TEXT)")
                              .arg(table));
        ServerDatabase server; // the layout brings citext
        // SQLite gives an ordinary table its rowid unasked; on the server the column has to be
        // declared.
        Sql::exec(server.db(), QStringLiteral("create table %1 (车号营运证 bigint, DateCol date, 车主姓名电话地址备注说明 citext, "
                                              "新列 text, rowid bigint generated by default as identity)").arg(table));
        for (const QSqlDatabase& target : {memory, server.db()}) {
            // The file is opened anew for each target, so both copies read from the first row.
            const auto old = OldFile::open(file);
            const auto rows = old->table(table);
            TableCopy::byName(*rows, target, table, fields);
        }
        const QStringList fromFile = tableRows(memory, table);
        // Two empty lists would be equal, so the copy must first be shown to have brought rows.
        QVERIFY(!fromFile.isEmpty());
        QCOMPARE(tableRows(server.db(), table), fromFile);
        memory.close();
        // The variable is itself a handle on the connection and must let go before the name is
        // removed. Closing discards an in-memory database, which is why its rows were read
        // earlier.
        memory = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("memory"));
    }

    // Other sessions of taxi on the database are other offices' clerks at work; the test's own
    // connection is not taxi's.
    void refusesWhileTaxiWorksOnTheDatabase()
    {
        SKIP_WITHOUT_SERVER();
        OldInstallation old;
        ServerDatabase server(false);
        ServerLayout::createDatabase(server.url(), kSample);
        const QMap<QString, QStringList> before = everyRow(server.db());
        const QString session = QStringLiteral("taxi-at-work");
        {
            QUrl url(server.url());
            QUrlQuery query(url);
            // The name the session gives itself is what marks it as taxi at work; the connection
            // of ServerDatabase stays open during both runs without blocking the second.
            query.addQueryItem(QStringLiteral("application_name"), QStringLiteral("taxi"));
            url.setQuery(query);
            Sql::openServer(url.toString(), session);
            QCOMPARE(Upgrade::run(old.path(), server.url()), Upgrade::Result::InUse);
            // The false keeps database() from reopening the connection just to close it. The same
            // import then succeeds, which shows that this session alone was in the way.
            QSqlDatabase::database(session, false).close();
        }
        QSqlDatabase::removeDatabase(session);
        QCOMPARE(everyRow(server.db()), before);
        QCOMPARE(Upgrade::run(old.path(), server.url()), Upgrade::Result::Done);
    }

    // Each row gives a way to fail and a piece of the message it must produce. SQLite stores
    // '2005-02-30' as plain text, while the server's date type rejects it, so that failure arises
    // only while rows are being copied.
    void failureLeavesTheServerAsItWas_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        // 买费 and 支出 come after 车辆 has been emptied and refilled.
        QTest::newRow("a date the server cannot read") << "update 买费 set 起计日 = '2005-02-30' where 费别 = '保险费'"
                                                       << true << "不接受表“买费”";
        QTest::newRow("a table missing") << "drop table 支出" << true << "支出";
        // With no damage the old installation is left intact, so the target alone causes the
        // failure.
        QTest::newRow("server not reachable") << "" << false << "无法连接数据库服务器";
    }
    void failureLeavesTheServerAsItWas()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, damage);
        QFETCH(bool, reachable);
        QFETCH(QString, error);
        OldInstallation old;
        if (!damage.isEmpty())
            old.exec(damage);
        ServerDatabase server(false);
        ServerLayout::createDatabase(server.url(), kSample);
        const QMap<QString, QStringList> before = everyRow(server.db());
        // A host that begins with a slash is taken as the directory of a Unix socket, so
        // connecting fails at once without any network.
        const QString target = reachable ? server.url()
                                         : ServerDatabase::withDatabase(QStringLiteral("postgresql://taxi@/?host=/nonexistent"),
                                                                        server.name());
        // QFAIL returns from the test and does not throw an AppError, so an import that wrongly
        // succeeds cannot pass for the expected failure. Exceptions of other types are not caught
        // here.
        try {
            Upgrade::run(old.path(), target);
            QFAIL("the import should have failed");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
        // Read through the test's own connection, which still works in the case where the import
        // was given an unreachable address.
        QCOMPARE(everyRow(server.db()), before);
    }
};

// No widgets are used, so an application without a GUI is enough. The .moc is included because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestUpgradeServer)
#include "tst_upgradeserver.moc"
