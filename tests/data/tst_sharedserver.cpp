// SPDX-License-Identifier: GPL-2.0-or-later
// Several PCs on one database server: each connection stands for one PC.
#include "data1.h"
#include "errors.h"
#include "feepayment.h"
#include "modalanswerer.h"
#include "serverconnection.h"
#include "serverlink.h"
#include "sql.h"
#include "testfolder.h"
#include "vehicleregister.h"

#include <QTest>
#include <QThread>

namespace {
const QString kPlate = QStringLiteral("粤A10001");
const QString kOwner = QStringLiteral("车主姓名");
} // namespace

class TestSharedServer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        QVERIFY2(m_folder->onServer(), "these cases need TAXI_TEST_STORE=server");
        m_folder->addVehicle(kPlate, QStringLiteral("1"), {{kOwner, QStringLiteral("张三")}});
        m_folder->addVehicle(QStringLiteral("粤A10002"), QStringLiteral("2"), {{kOwner, QStringLiteral("李四")}});
    }
    void cleanup() { m_folder.reset(); }

    // Another PC changed or deleted the vehicle after this one began editing it: the post stores
    // nothing and says what the other PC did; read again, the vehicle shows what it left.
    void stalePostKeepsTheOtherChange_data()
    {
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QVariant>("ownerAfter");
        QTest::addColumn<int>("vehiclesAfter");
        QTest::newRow("changed") << QStringLiteral("update 车辆 set 车主姓名 = '王五' where 车号 = ?")
                                 << QVariant(QStringLiteral("王五")) << 2;
        QTest::newRow("deleted") << QStringLiteral("delete from 车辆 where 车号 = ?") << QVariant() << 1;
    }
    void stalePostKeepsTheOtherChange()
    {
        QFETCH(QString, otherPc);
        QFETCH(QVariant, ownerAfter);
        QFETCH(int, vehiclesAfter);
        TData1 data(m_folder->dataLocation());
        Dataset& vehicles = *data.ADODataSet1;
        QVERIFY(vehicles.locate(QStringLiteral("车号"), kPlate));
        vehicles.edit();
        vehicles.setFieldValue(kOwner, QStringLiteral("赵六"));

        m_folder->exec(otherPc, {kPlate});

        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Yes);
        QVERIFY_THROWS_EXCEPTION(SilentStop, vehicles.post());
        QCOMPARE(answerer.texts().size(), 1);
        QVERIFY2(answerer.texts()[0].startsWith(ownerAfter.isValid() ? QStringLiteral("另一台电脑已修改了这条记录：车主姓名 = 王五。")
                                                                     : QStringLiteral("另一台电脑已删除了这条记录。")),
                 qPrintable(answerer.texts()[0]));
        QCOMPARE(vehicles.state(), Dataset::State::Browse);
        QCOMPARE(vehicles.recordCount(), vehiclesAfter);
        QCOMPARE(m_folder->scalar(QStringLiteral("select 车主姓名 from 车辆 where 车号 = ?"), {kPlate}), ownerAfter);
        if (ownerAfter.isValid()) // the current row shows the other PC's change
            QCOMPARE(vehicles.fieldValue(kOwner), ownerAfter);

        // The next edit starts from the current row and is stored.
        if (vehiclesAfter == 2) {
            vehicles.edit();
            vehicles.setFieldValue(kOwner, QStringLiteral("赵六"));
            vehicles.post();
            QCOMPARE(m_folder->scalar(QStringLiteral("select 车主姓名 from 车辆 where 车号 = ?"), {kPlate}),
                     QVariant(QStringLiteral("赵六")));
        }
    }

    // Two PCs book the same payment at the same moment: one row is stored, the other PC is told it
    // exists already. The first PC holds its transaction open until the second one is waiting.
    void samePaymentAtOnceIsStoredOnce()
    {
        const FeePayment payment{kPlate, QStringLiteral("规费"), QDate(2005, 3, 1), QDate(2005, 3, 31), QStringLiteral("350")};
        TData1 first(m_folder->dataLocation());
        FeeStored secondResult = FeeStored::Stored;
        QString secondError;
        {
            Transaction holding(first.ADOConnection1);
            QCOMPARE(storeFeePayment(first.ADOConnection1, payment), FeeStored::Stored);
            QThread* second = QThread::create([&] {
                const QString name = QStringLiteral("second-pc");
                try {
                    QSqlDatabase db = Sql::openServer(m_folder->dataLocation(), name);
                    secondResult = storeFeePayment(db, payment);
                    db.close();
                } catch (const std::exception& e) {
                    secondError = errorText(e);
                }
                QSqlDatabase::removeDatabase(name);
            });
            second->start();
            // The second PC waits for the vehicle's row the first one holds.
            QTRY_COMPARE_WITH_TIMEOUT(m_folder->scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                                                            "current_database() and wait_event_type = 'Lock'"))
                                          .toInt(),
                                      1, 10000);
            QVERIFY(second->isRunning());
            holding.commit();
            QVERIFY(second->wait(10000));
            delete second;
        }
        QCOMPARE(secondError, QString());
        QCOMPARE(secondResult, FeeStored::AlreadyStored);
        QCOMPARE(m_folder->scalar(QStringLiteral("select count(*) from 买费")).toInt(), 1);
    }

    // The server ended this PC's link while it stood idle (a restart, an administrator): the next
    // change opens the link again and is made once.
    void aLinkTheServerEndedIsOpenedAgainForTheNextChange()
    {
        TData1 data(m_folder->dataLocation());
        const QVariant backend = Sql::scalar(data.ADOConnection1, QStringLiteral("select pg_backend_pid()"));
        m_folder->scalar(QStringLiteral("select pg_terminate_backend(?)"), {backend});
        // The clerk acts a moment later: by then the link reads as closed, before anything is sent.
        QTRY_VERIFY(ServerLink::lost(data.ADOConnection1));
        Sql::exec(data.ADOConnection1, QStringLiteral("update 车辆 set 车主姓名 = ? where 车号 = ?"), {QStringLiteral("王五"), kPlate});
        QCOMPARE(m_folder->scalar(QStringLiteral("select 车主姓名 from 车辆 where 车号 = ?"), {kPlate}).toString(), QStringLiteral("王五"));
    }

    // The link breaks while a change is on the server: the change is not sent a second time,
    // since the first may have been made, and the clerk is told the link broke.
    void aChangeTheLinkBrokeDuringIsNotSentAgain()
    {
        TData1 data(m_folder->dataLocation());
        // A sequence counts every try: its steps stay taken when the change is undone.
        m_folder->scalar(QStringLiteral("create sequence 试次"));
        try {
            Sql::exec(data.ADOConnection1,
                      QStringLiteral("update 车辆 set 车主姓名 = ? || nextval('试次') where 车号 = ? "
                                     "returning (select pg_terminate_backend(pg_backend_pid()))"),
                      {QStringLiteral("赵六"), kPlate});
            QFAIL("the change went on without its link");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("与数据库服务器的连接中断了")), qPrintable(e.text()));
        }
        QCOMPARE(m_folder->scalar(QStringLiteral("select last_value from 试次")).toInt(), 1);
        QCOMPARE(m_folder->scalar(QStringLiteral("select 车主姓名 from 车辆 where 车号 = ?"), {kPlate}).toString(), QStringLiteral("张三"));
        // The next query finds the link broken and opens it again.
        QCOMPARE(Sql::scalar(data.ADOConnection1, QStringLiteral("select count(*) from 车辆")).toInt(), 2);
    }

    // The link to the server breaks in the middle of an import: the register stays as it was, the
    // message says in Chinese what happened, and the next action works again.
    void lostServerDuringImportLeavesRegister()
    {
        TData1 data(m_folder->dataLocation());
        const QVariant backend = Sql::scalar(data.ADOConnection1, QStringLiteral("select pg_backend_pid()"));
        const QByteArray before = m_folder->dataBytes();
        const QVector<QVector<QVariant>> rows{{QStringLiteral("粤B1")}, {QStringLiteral("粤B2")}, {QStringLiteral("粤B3")}};
        const Progress stopServerAtSecondRow = [&](int done, int) {
            if (done == 2)
                m_folder->scalar(QStringLiteral("select pg_terminate_backend(?)"), {backend});
            return true;
        };
        try {
            VehicleRegister::replaceAll(data.ADOConnection1, {QStringLiteral("车号")}, rows, 2, stopServerAtSecondRow);
            QFAIL("the import went on without its server");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("与数据库服务器的连接中断了")), qPrintable(e.text()));
        }
        QCOMPARE(m_folder->dataBytes(), before);
        QCOMPARE(Sql::scalar(data.ADOConnection1, QStringLiteral("select count(*) from 车辆")).toInt(), 2);
    }
};

QTEST_MAIN(TestSharedServer)
#include "tst_sharedserver.moc"
