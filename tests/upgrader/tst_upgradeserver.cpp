// The import with a database server as the new installation: the same rows as into a file, the
// office's present data.vhx moved whole, and all or nothing.
#include "demodata.h"
#include "errors.h"
#include "oldinstallation.h"
#include "schema.h"
#include "serverdatabase.h"
#include "serverlayout.h"
#include "sql.h"
#include "testfolder.h"
#include "upgrade.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const DemoData::Size kSample{5, 4, true};
const QString kOwner = QStringLiteral("insert into 历任车主 (车号, 车主姓名, 起日) values ('鲁A10000', '前车主', '2004-02-03')");

QMap<QString, QStringList> everyRow(const QSqlDatabase& db)
{
    QMap<QString, QStringList> out;
    for (const QString& table : ServerLayout::tables())
        out[table] = tableRows(db, table);
    return out;
}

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
    void sameRowsAsIntoAFile()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(bool, withRows);
        OldInstallation old;
        TestFolder file;
        ServerDatabase server(false);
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
        observer.tableStarted = [&](const QString& table, qint64) { started << table; };
        QCOMPARE(Upgrade::run(old.path(), server.url(), observer), Upgrade::Result::Done);

        QCOMPARE(started, (QStringList{"车辆", "车票", "驾驶员", "买费", "财产", "出勤", "收入", "支出", "职工"}));
        const QMap<QString, QStringList> fileRows = everyRow(Sql::openExisting(file.dataFile(), QStringLiteral("check")));
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QCOMPARE(everyRow(server.db()), fileRows);
    }

    void presentDataFileMovesWhole()
    {
        SKIP_WITHOUT_SERVER();
        QTemporaryDir office;
        const QString path = office.filePath(QStringLiteral("data.vhx"));
        DemoData::createFile(path, {6, 80, true});
        QMap<QString, QStringList> before;
        {
            QSqlDatabase db = Sql::openExisting(path, QStringLiteral("present"));
            Sql::exec(db, kOwner);
            // Texts with the characters that separate COPY's fields and rows, and its escape.
            Sql::exec(db, QStringLiteral("insert into 车辆 (车号, 车主照片, 备注, 报停) values (?, ?, ?, 0)"),
                      {QStringLiteral("鲁A99999"), QStringLiteral("C:\\照片\\N\\a.jpg"),
                       QStringLiteral("第一行\r\n第二行\t制表\\N 结尾\\")});
            before = everyRow(db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("present"));
        // Rows already on the server give way to the file's.
        ServerDatabase server(false);
        ServerLayout::createDatabase(server.url(), kSample);

        QCOMPARE(Upgrade::run(office.path(), server.url()), Upgrade::Result::Done);

        QCOMPARE(everyRow(server.db()), before);
    }

    void failureLeavesTheServerAsItWas_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        // 买费 and 支出 come after 车辆 has been emptied and refilled.
        QTest::newRow("a date the server cannot read") << "update 买费 set 起计日 = '2005-02-30' where 费别 = '保险费'"
                                                       << true << "不接受表“买费”";
        QTest::newRow("a table missing") << "drop table 支出" << true << "支出";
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
        const QString target = reachable ? server.url()
                                         : ServerDatabase::withDatabase(QStringLiteral("postgresql://taxi@/?host=/nonexistent"),
                                                                        server.name());
        try {
            Upgrade::run(old.path(), target);
            QFAIL("the import should have failed");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
        QCOMPARE(everyRow(server.db()), before);
    }
};

QTEST_GUILESS_MAIN(TestUpgradeServer)
#include "tst_upgradeserver.moc"
