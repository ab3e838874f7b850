// SPDX-License-Identifier: GPL-2.0-or-later
// The data module: opening the file, the datasets at start, delete confirmation and cascade, the
// plate prefix of new vehicles, details following the vehicle, the scroll hook.
#include "data1.h"
#include "errors.h"
#include "modalanswerer.h"
#include "schema.h"
#include "serverconnection.h"
#include "serverregisterprobe.h"
#include "sql.h"
#include "testfolder.h"

#include <QDate>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTest>

class TestData1 : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;

    // Counts a plate's rows in the stored table, so a test sees what was really written and not
    // what a dataset holds in memory. The table name is put into the text because SQL cannot bind
    // a name; the plate is bound.
    int count(const QString& table, const QString& plate)
    {
        return m_folder->scalar(QStringLiteral("select count(*) from %1 where 车号 = ?").arg(table), {plate}).toInt();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        // The plates go in out of order, and their numbers run against them: 鲁A10001 is added
        // second and has number 3. Only sorting by plate puts it first.
        f.addVehicle(QStringLiteral("鲁A30003"), QStringLiteral("1"), {{"报停", true}});
        f.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("3"));
        f.addVehicle(QStringLiteral("鲁A20002"), QStringLiteral("2"));
        // 鲁A30003 gets no detail rows, so that moving to it must empty the detail datasets.
        for (const char* plate : {"鲁A10001", "鲁A20002"}) {
            f.exec("insert into 驾驶员 (车号, 驾驶员) values (?, ?)", {plate, "司机"});
            f.exec("insert into 买费 (车号, 金额, 费别) values (?, 350, '规费')", {plate});
            f.exec("insert into 车票 (车号, 面额, 始号, 末号) values (?, 10, '1', '9')", {plate});
            f.exec("insert into 历任车主 (车号, 车主姓名) values (?, '前车主')", {plate});
        }
    }
    void cleanup() { m_folder.reset(); }

    void opensWhatIsMarkedOpenSortedByPlate()
    {
        TData1 data(m_folder->dataLocation());
        QCOMPARE(data.ADOConnection1.isOpen(), true);
        for (Dataset* d : {data.ADODataSet1, data.drivers, data.ADODataSet3, data.ADODataSet4})
            QVERIFY2(d->isOpen(), qPrintable(d->objectName()));
        // The company books read the book they show, and the staff, when they are shown.
        for (Dataset* d : {data.ADODataSet2, data.ADODataSet5, data.carowner, data.dqsql, data.ADOQuery1})
            QVERIFY2(!d->isOpen(), qPrintable(d->objectName()));
        QCOMPARE(data.ADODataSet1->recordCount(), 3);
        QCOMPARE(data.ADODataSet1->fieldValue("车号").toString(), QStringLiteral("鲁A10001"));
        QCOMPARE(data.ADODataSet1->fieldCount(), 30);
        QVERIFY(!data.DataSource1->autoEdit());
        QVERIFY(data.DataSource2->autoEdit());
    }

    void missingOrForeignFileIsAnErrorAndNothingIsCreated()
    {
        // SQLite by default creates a missing file when it opens one, so an error alone is not
        // enough: the next line checks that no empty file was left behind.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TData1(m_folder->file(QStringLiteral("none.vhx"))));
        QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("none.vhx"))));

        QFile text(m_folder->file(QStringLiteral("text.vhx")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a database, only some words in a file that is long enough to have a header");
        text.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, TData1(text.fileName()));
    }

    // What the engine says in English comes in Chinese first, saying what to do, with the
    // engine's own words on the second line.
    void unusableFilesAreToldInChinese_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("engineText");
        // SQLite accepts an empty file as a database without tables. The error therefore comes
        // with the first select and names the missing table, not the file format.
        QTest::newRow("zero-length file") << "empty" << QStringLiteral("中没有表“车辆”：它是一个空文件，或不是本程序的数据文件")
                                          << "no such table: 车辆";
        QTest::newRow("text file") << "text" << QStringLiteral("不是本程序的数据文件。请确认选对了文件")
                                   << "file is not a database";
        QTest::newRow("damaged pages") << "damaged" << QStringLiteral("已损坏。请用最近的备份恢复数据文件")
                                       << "database disk image is malformed";
    }
    void unusableFilesAreToldInChinese()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, engineText);
        // This case overwrites pages of the data file, which needs a database kept in a file.
        if (kind == "damaged")
            SKIP_ON_SERVER();
        const QString path = m_folder->file(QStringLiteral("other.vhx"));
        QByteArray bytes;
        if (kind == "text") {
            // Four copies make 312 bytes, more than the 100 bytes of an SQLite header, so the text
            // is read as a header and rejected.
            bytes = QByteArray("this is not a database, only some words in a file long enough to have a header").repeated(4);
        } else if (kind == "damaged") {
            // The layout's first page, then pages of noise where the tables should be.
            m_folder->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                           "insert into 车辆 (车号) select '鲁B' || i from n");
            // Taken after the thousand extra taxis are in, so that the tables reach well beyond
            // the first page.
            bytes = m_folder->dataBytes();
            // The first 4096 bytes stay, so the file still passes for a database when it is
            // opened. From there the values run 189, 69, 200 and so on, each 131 further modulo
            // 251, which makes no valid page.
            for (qsizetype i = 4096; i < bytes.size(); ++i)
                bytes[i] = char((i * 131) % 251);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString error;
        try {
            TData1 data(path);
            // Damage shows only when a page is read, and some datasets start closed. Opening each
            // one that has a statement makes sure the bad pages are reached if the constructor did
            // not hit them.
            for (Dataset* d : data.findChildren<Dataset*>())
                if (!d->commandText().isEmpty())
                    d->open();
        } catch (const DatabaseError& e) {
            error = e.text();
        }
        // The message must name the file, with the separators of the platform. It may open with
        // 数据文件 or go straight to the quoted path.
        QVERIFY2(error.startsWith(QStringLiteral("数据文件“%1”").arg(QDir::toNativeSeparators(path)))
                     || error.startsWith(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));
        QVERIFY2(error.section(QLatin1Char('\n'), 0, 0).contains(message), qPrintable(error));
        // The text from the second line on is the engine's own wording, unchanged.
        QCOMPARE(error.section(QLatin1Char('\n'), 1), engineText);
        // Failing to open must leave the file as it was: the zero-length one, for example, must
        // still have 0 bytes and not a new header.
        QCOMPARE(QFile(path).size(), bytes.size());
    }

    void fullDiskIsToldInChinese()
    {
        SKIP_ON_SERVER();
        TData1 data(m_folder->dataLocation());
        // The file may grow no further than it is: the next page it needs is refused, as on a full disk.
        const qint64 pages = Sql::scalar(data.ADOConnection1, QStringLiteral("PRAGMA page_count")).toLongLong();
        Sql::scalar(data.ADOConnection1, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        QString error;
        try {
            // 200,000 characters take about 600,000 bytes in UTF-8 for each taxi. That cannot fit
            // into the free space of the existing pages, so new ones are asked for and refused.
            Sql::exec(data.ADOConnection1, QStringLiteral("update 车辆 set 备注 = ?"), {QString(200000, QChar(u'满'))});
        } catch (const DatabaseError& e) {
            error = e.text();
        }
        QVERIFY2(error.startsWith(QStringLiteral("磁盘已满")), qPrintable(error));
        QCOMPARE(error.section(QLatin1Char('\n'), 1), QStringLiteral("database or disk is full"));
    }

    void emptyDatabaseOpens()
    {
        // With no current vehicle the drivers have no plate to follow. They must open empty rather
        // than fail or list the drivers of other taxis.
        m_folder->exec("delete from 车辆");
        TData1 data(m_folder->dataLocation());
        QCOMPARE(data.ADODataSet1->recordCount(), 0);
        QCOMPARE(data.drivers->recordCount(), 0);
    }

    void detailsFollowTheCurrentVehicle()
    {
        TData1 data(m_folder->dataLocation());
        QCOMPARE(data.drivers->recordCount(), 1);
        data.ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A30003"));
        QCOMPARE(data.drivers->recordCount(), 0);
        QCOMPARE(data.ADODataSet3->recordCount(), 0);
        data.drivers->append();
        // Only the driver's name is set. The plate has to come from the current vehicle when the
        // row is posted, which the count by plate then proves.
        data.drivers->setFieldValue(QStringLiteral("驾驶员"), QStringLiteral("新司机"));
        data.drivers->post();
        QCOMPARE(count(QStringLiteral("驾驶员"), QStringLiteral("鲁A30003")), 1);

        // Opened while 鲁A10001's successor is current, so the move to 鲁A20002 below checks that a
        // dataset opened late follows the vehicle as well.
        data.carowner->open();
        data.ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A20002"));
        QCOMPARE(data.carowner->recordCount(), 1);
        QCOMPARE(data.ADODataSet4->fieldValue("车号").toString(), QStringLiteral("鲁A20002"));
    }

    void deleteCascade_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("forcedFailure");
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        QTest::newRow("yes, but the fee delete fails") << true << true;
    }
    // One body serves three cases: agreed, declined, and agreed with a failure midway. In each of
    // them the question is asked exactly once and the stored rows are counted afterwards.
    void deleteCascade()
    {
        QFETCH(bool, yes);
        QFETCH(bool, forcedFailure);
        // Makes the database reject deletes from 买费, so the cascade breaks on one of its tables.
        if (forcedFailure)
            m_folder->refuse(QStringLiteral("delete"), QStringLiteral("买费"), QStringLiteral("不许删除"));
        const QString plate = QStringLiteral("鲁A10001");
        TData1 data(m_folder->dataLocation());
        QVERIFY(data.ADODataSet1->locate(QStringLiteral("车号"), plate));
        ModalAnswerer answers;
        // Queued before remove(), because the question is modal and remove() does not return until
        // it is answered.
        answers.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        bool stoppedSilently = false;
        bool failed = false;
        try {
            data.ADODataSet1->remove();
        } catch (const SilentStop&) {
            stoppedSilently = true;
        } catch (const DatabaseError& e) {
            failed = e.text().contains(QStringLiteral("不许删除"));
        }
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown()[0].text, QStringLiteral("真的删除该记录吗？"));
        QCOMPARE(answers.shown()[0].caption, QStringLiteral("删除记录"));
        QCOMPARE(answers.shown()[0].icon, QMessageBox::Warning);
        QCOMPARE(stoppedSilently, !yes);
        QCOMPARE(failed, forcedFailure);
        // The rows are gone only after a yes without a failure. In the failing case the taxi, its
        // tickets and its drivers must still be there, so the cascade is undone as a whole.
        const bool gone = yes && !forcedFailure;
        QCOMPARE(count(QStringLiteral("车辆"), plate), gone ? 0 : 1);
        QCOMPARE(count(QStringLiteral("车票"), plate), gone ? 0 : 1);
        QCOMPARE(count(QStringLiteral("驾驶员"), plate), gone ? 0 : 1);
        QCOMPARE(count(QStringLiteral("买费"), plate), gone ? 0 : 1);
        QCOMPARE(count(QStringLiteral("历任车主"), plate), 1); // previous owners always stay
        // The other taxi has a ticket too, and it must survive: the cascade is limited to the
        // deleted plate.
        QCOMPARE(count(QStringLiteral("车票"), QStringLiteral("鲁A20002")), 1);
        QCOMPARE(data.ADODataSet1->recordCount(), gone ? 2 : 3);
    }

    void detailDeletesAskOnceAndOwnersAskTheirOwnWay()
    {
        TData1 data(m_folder->dataLocation());
        ModalAnswerer answers;
        // The answers are used in order: No for the driver, which stays, then Yes for the fee,
        // which goes.
        answers.answer(QMessageBox::No).answer(QMessageBox::Yes);
        QVERIFY_THROWS_EXCEPTION(SilentStop, data.drivers->remove());
        data.ADODataSet3->remove();
        QCOMPARE(answers.texts(), (QStringList{"真的删除该记录吗？", "真的删除该记录吗？"}));
        QCOMPARE(count(QStringLiteral("驾驶员"), QStringLiteral("鲁A10001")), 1);
        QCOMPARE(count(QStringLiteral("买费"), QStringLiteral("鲁A10001")), 0);

        data.carowner->open();
        // Drops the two questions recorded so far, so the size and index 0 below refer to the
        // owner's question alone.
        answers.clear();
        answers.answer(QMessageBox::Yes);
        data.carowner->remove();
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown()[0].text, QStringLiteral("真的要删除吗？"));
        QCOMPARE(answers.shown()[0].caption, QStringLiteral("历任车主"));
        QCOMPARE(answers.shown()[0].icon, QMessageBox::Question);
        QCOMPARE(count(QStringLiteral("历任车主"), QStringLiteral("鲁A10001")), 0);
    }

    // While the clerk reads the question, whose Enter answers 否, nothing of the register is held:
    // another PC stores a row, and on the server the program's session has no transaction open.
    void deleteQuestionHoldsNothing()
    {
        TData1 data(m_folder->dataLocation());
        QVERIFY(data.ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A10001")));
        const QVariant session = data.onServer() ? Sql::scalar(data.ADOConnection1, "select pg_backend_pid()") : QVariant();
        m_folder->exec(data.onServer() ? "set lock_timeout = 200" : "PRAGMA busy_timeout = 200");
        QString otherWrite, sessionState;
        bool defaultsToNo = false;
        ModalAnswerer answers;
        answers.handle([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            defaultsToNo = box && box->defaultButton() == box->button(QMessageBox::No);
            try {
                m_folder->exec("insert into 职工 (姓名) values ('另一台电脑')");
                otherWrite = QStringLiteral("stored");
            } catch (const DatabaseError& e) {
                otherWrite = e.text();
            }
            if (session.isValid())
                sessionState = m_folder->scalar("select state from pg_stat_activity where pid = ?", {session}).toString();
            box->button(QMessageBox::Yes)->click();
        });
        data.ADODataSet1->remove();
        QCOMPARE(answers.pending(), 0);
        QVERIFY(defaultsToNo);
        QCOMPARE(otherWrite, QStringLiteral("stored"));
        if (session.isValid())
            QCOMPARE(sessionState, QStringLiteral("idle"));
        QCOMPARE(count(QStringLiteral("车辆"), QStringLiteral("鲁A10001")), 0);
        QCOMPARE(count(QStringLiteral("买费"), QStringLiteral("鲁A10001")), 0);
    }

    // A post another PC's change refused: the clerk reads what that PC stored and chooses. 否 (the
    // default) goes on editing with what was typed, and the next post stores it; 是 shows the
    // record as stored now.
    void refusedPostTellsWhatTheOtherPCStored_data()
    {
        QTest::addColumn<bool>("reread");
        QTest::newRow("keeps editing") << false;
        QTest::newRow("reads again") << true;
    }
    void refusedPostTellsWhatTheOtherPCStored()
    {
        QFETCH(bool, reread);
        TData1 data(m_folder->dataLocation());
        Dataset& vehicles = *data.ADODataSet1;
        QVERIFY(vehicles.locate(QStringLiteral("车号"), QStringLiteral("鲁A10001")));
        vehicles.edit();
        vehicles.setFieldValue(QStringLiteral("车主姓名"), QStringLiteral("王五"));
        m_folder->exec("update 车辆 set 颜色 = '红' where 车号 = '鲁A10001'");
        ModalAnswerer answers;
        bool defaultsToNo = false;
        answers.handle([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            defaultsToNo = box && box->defaultButton() == box->button(QMessageBox::No);
            box->button(reread ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        QVERIFY_THROWS_EXCEPTION(SilentStop, vehicles.post());
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("另一台电脑已修改了这条记录：颜色 = 红。\n您的修改还没有保存，仍在编辑中。"
                                                             "\n\n要放弃您的修改，重新读取这条记录吗？")});
        QCOMPARE(answers.shown()[0].caption, QStringLiteral("更新出错"));
        QVERIFY(defaultsToNo);
        QCOMPARE(vehicles.fieldValue(QStringLiteral("颜色")).toString(), QStringLiteral("红"));
        QCOMPARE(vehicles.fieldValue(QStringLiteral("车主姓名")).isNull(), reread);
        QCOMPARE(vehicles.isEditing(), !reread);
        vehicles.post();
        QCOMPARE(m_folder->scalar("select coalesce(车主姓名, '') || '/' || 颜色 from 车辆 where 车号 = '鲁A10001'").toString(),
                 reread ? QStringLiteral("/红") : QStringLiteral("王五/红"));
    }

    // What the opening asks of a register on the server, in one statement: its tables and the
    // record's triggers, as they are, and as they are once a table and a trigger are gone.
    void serverRegisterProbeSeesTablesAndTriggers()
    {
        if (!m_folder->onServer())
            QSKIP("a register on the server");
        const QString name = QStringLiteral("probe");
        {
            { TData1 opened(m_folder->dataLocation()); } // the later tables and triggers in place
            QSqlDatabase db = Sql::openServer(m_folder->dataLocation(), name);
            const QStringList later = Schema::laterTables();
            const auto probe = [&] {
                return ServerRegisterProbe::read(db, QStringLiteral("车辆"), later, QStringLiteral("操作记录"),
                                                 QStringLiteral("taxi_trail_"));
            };
            const qint64 triggers = m_folder->scalar("select count(*) from pg_trigger where tgname = '操作记录'").toLongLong();
            QVERIFY(triggers > 0);
            ServerRegisterProbe::State state = probe();
            QVERIFY(state.isRegister);
            QCOMPARE(state.tablesPresent, int(later.size()));
            QCOMPARE(state.triggers, triggers);
            QCOMPARE(state.ownTriggers, triggers);

            m_folder->exec("drop trigger 操作记录 on 驾驶员");
            m_folder->exec("create trigger 操作记录 after insert on 驾驶员 for each row execute function \"taxi_trail_车辆\"()");
            m_folder->exec("drop table 关账");
            const qint64 left = m_folder->scalar("select count(*) from pg_trigger where tgname = '操作记录'").toLongLong();
            state = probe();
            QCOMPARE(state.tablesPresent, int(later.size()) - 1);
            QCOMPARE(state.triggers, left);
            QCOMPARE(state.ownTriggers, left - 1);
            QVERIFY(!ServerRegisterProbe::read(db, QStringLiteral("没有的表"), later, QStringLiteral("操作记录"),
                                               QStringLiteral("taxi_trail_")).isRegister);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void newVehicleStartsWithThePrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("prefix") << QStringLiteral("鲁A");
        QTest::newRow("none set") << QString();
    }
    void newVehicleStartsWithThePrefix()
    {
        QFETCH(QString, prefix);
        TData1 data(m_folder->dataLocation());
        // The module asks this function for the prefix when a row is inserted, so it must be set
        // before insert().
        data.province = [prefix] { return prefix; };
        data.ADODataSet1->insert();
        QCOMPARE(data.ADODataSet1->fieldValue("车号").toString(), prefix);
        data.ADODataSet1->post();
        // In SQL null equals nothing, not even null. Turning both sides into '' lets the row be
        // found without a prefix, whether its plate was stored as null or as an empty text.
        QCOMPARE(m_folder->scalar("select count(*) from 车辆 where coalesce(车号, '') = coalesce(?, '')", {prefix}).toInt(), 1);
    }

    void scrollHookRunsAndItsErrorsAreIgnored()
    {
        TData1 data(m_folder->dataLocation());
        QStringList seen;
        // Set after construction, so the positioning done while opening is not recorded and the
        // list starts with the first move.
        data.vehicleScrollHook = [&] {
            seen << data.ADODataSet1->fieldValue("车号").toString();
            throw AppError(QStringLiteral("label gone"));
        };
        data.ADODataSet1->next();
        data.ADODataSet1->last();
        // next() goes from 鲁A10001 to 鲁A20002 and last() to 鲁A30003. Two entries show that the
        // error thrown on the first move did not stop the second one from calling the hook.
        QCOMPARE(seen, (QStringList{"鲁A20002", "鲁A30003"}));
        QCOMPARE(data.ADODataSet1->fieldValue("报停").toBool(), true);
    }

    void editErrorShowsUpdateErrorThenTheError()
    {
        TData1 data(m_folder->dataLocation());
        // Deleted behind the module's back: its dataset still shows the taxi, and edit() finds out
        // that the row is gone.
        m_folder->exec("delete from 车辆 where 车号 = '鲁A10001'");
        ModalAnswerer answers;
        // The box has to be answered before edit() can go on and throw, so the answer is prepared
        // first.
        answers.answer(QMessageBox::Ok);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, data.ADODataSet1->edit());
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown()[0].text, QStringLiteral("更新出错!"));
        QCOMPARE(answers.shown()[0].caption, QString());
        QCOMPARE(answers.shown()[0].icon, QMessageBox::NoIcon);
        // The failed edit must not leave the dataset half in edit mode, where later moves would
        // try to post.
        QCOMPARE(data.ADODataSet1->state(), Dataset::State::Browse);
    }

    void sharedQueryTakesStatementsInTurn()
    {
        TData1 data(m_folder->dataLocation());
        // Only 鲁A30003 was added with 报停 set, so one row comes back.
        data.runOnSharedQuery(QStringLiteral("select 车号,车主姓名,电话,手机 from 车辆 where 报停"));
        QCOMPARE(data.dqsql->recordCount(), 1);
        // Runs on the same dataset while the first result is still open, now with other columns
        // and a bound value. The pattern %2 matches plates ending in 2, which is 鲁A20002 alone.
        data.runOnSharedQuery(QStringLiteral("select * from 车辆 where 车号 like ?"), {QStringLiteral("%2")});
        QCOMPARE(data.dqsql->recordCount(), 1);
        QCOMPARE(data.dqsql->fieldValue("车号").toString(), QStringLiteral("鲁A20002"));
    }
};

QTEST_MAIN(TestData1)
#include "tst_data1.moc"
