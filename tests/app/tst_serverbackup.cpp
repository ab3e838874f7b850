// SPDX-License-Identifier: GPL-2.0-or-later
// The register on a database server, copied by the office's backup computer after its login and
// restored from such a copy through 恢复数据…, as the clerk works them.
#include "shellfixture.h"

#include "backupfolder.h"
#include "data1.h"
#include "databackup.h"
#include "dataset.h"
#include "errors.h"
#include "feepaymentwindow.h"
#include "mainwindow.h"
#include "officetools.h"
#include "optionsdialog.h"
#include "serverdump.h"
#include "serverlink.h"
#include "vehiclelistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Plans choosing `path` in the next file dialog.
void planFile(ModalAnswerer& answerer, const QString& path)
{
    // The path is captured by value because the handler runs after planFile() has returned, when
    // the action under test opens its dialog.
    answerer.handle([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY2(dialog, "expected a file dialog");
        // fileNameEdit is the object name inside Qt's own widget file dialog. A native dialog has
        // no such child, so the check below would fail there.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // The direct connection closes the dialog before the handler returns.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

// The trailing star also catches names that go on after .dump, such as unfinished .part files.
// Sorting by name lets two listings be compared as they are, and a folder that does not exist
// gives an empty list.
QStringList dumpsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dump*")}, QDir::Files, QDir::Name);
}

} // namespace

// Each test builds its own Shell, so register, settings and copies start afresh. Answers to
// dialogs are queued before the action that opens them, and pending() being 0 afterwards proves
// that every expected dialog came up.
class ServerBackupTest : public QObject {
    Q_OBJECT
private slots:
    void dailyCopyByTheBackupComputerOnly_data()
    {
        QTest::addColumn<bool>("backupComputer");
        QTest::newRow("the backup computer") << true;
        QTest::newRow("another PC") << false;
    }
    // Both rows start from the same folder of old copies and differ in the backuppc setting alone,
    // so whatever changes after start() is due to that setting.
    void dailyCopyByTheBackupComputerOnly()
    {
        QFETCH(bool, backupComputer);
        Shell shell;
        shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()},
                             {QStringLiteral("backuppc"), backupComputer ? "1" : "0"}});
        // Built from the same folder as the program's own data. The path comparison after start()
        // confirms that the files prepared here lie where the program looks for copies.
        const BackupFolder copies(shell.folder.file(QStringLiteral("data.dump")), QStringLiteral("备份"));
        QVERIFY(QDir().mkpath(copies.path()));
        // 32 older days of copies, and one of this computer's broken-off copies of today.
        const QDate today = QDate::currentDate();
        // Empty files are enough, as the pruning check goes by which days remain. With today's
        // copy there are 33; the newest 30 stay, today back to 29 days ago, and those of 30, 31
        // and 32 days ago must go.
        for (int day = 1; day <= 32; ++day) {
            QFile old(copies.dailyCopy(today.addDays(-day)));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        const QString leftover = copies.dailyCopy(today) + QStringLiteral(".%1-999999.part").arg(SqliteBackup::computerName());
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        QFile(leftover).open(QIODevice::WriteOnly);
        const QStringList before = dumpsIn(copies.path());
        shell.start();
        DataBackup* backup = shell.windows->office->backup;
        QCOMPARE(backup->folder().path(), copies.path());

        // There is no event to wait for when nothing should happen, so the test gives a copy half
        // a second to appear. The listing includes the leftover, which another PC must leave alone
        // as well.
        if (!backupComputer) {
            QTest::qWait(500);
            QCOMPARE(dumpsIn(copies.path()), before);
            return;
        }
        const QString todays = copies.dailyCopy(today);
        // The wait keeps the event loop running while the copy is made. Pruning gets a wait of its
        // own, since the old copies may still be there when today's file appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(todays), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(copies.dailyCopies().size(), DataBackup::keptCopies, 10000);
        QCOMPARE(copies.dailyCopies().first(), todays);
        QCOMPARE(copies.dailyCopies().last(), copies.dailyCopy(today.addDays(-29)));
        // That the file exists says little about what is in it: its table of contents must also
        // list data for 车辆.
        QVERIFY(!ServerDump::tableDataEntry(ServerDump::contents(todays), QStringLiteral("车辆")).isEmpty());
        QCOMPARE(QDir(copies.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        // Once a day: a second login the same day leaves the day's copy as it is.
        const QDateTime made = QFileInfo(todays).lastModified();
        // Over a second passes first, so that a copy written again would show a different time
        // even where file times are kept in whole seconds.
        QTest::qWait(1100);
        backup->afterLogin();
        QTest::qWait(500);
        QCOMPARE(QFileInfo(todays).lastModified(), made);
    }

    void restoreFromACopyBringsBackDeletedVehicle()
    {
        Shell shell;
        shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
        shell.folder.addVehicle(QStringLiteral("鲁A67890"), "2");
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()}});
        shell.start();
        Tmainform* form = shell.mainform();
        const QString copy = shell.folder.file(QStringLiteral("copy.dump"));

        // Queued in the order the dialogs appear: the file dialog, then the closing message. Both
        // must be planned before trigger(), which returns after they have been dealt with.
        planFile(shell.answerer, copy);
        shell.answerer.answer(QMessageBox::Ok);
        menuItem(form, "系统设置", "备份数据…")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        QVERIFY2(shell.answerer.texts().last().startsWith(QStringLiteral("数据已备份到")), qPrintable(shell.answerer.texts().join('|')));

        shell.folder.exec(QStringLiteral("delete from 车辆 where 车号 = ?"), {QStringLiteral("鲁A67890")});
        // The server process behind the test's own connection. A different number after the
        // restore shows that the old session ended and a new one was opened.
        const QVariant otherSession = shell.folder.scalar(QStringLiteral("select pg_backend_pid()"));
        planFile(shell.answerer, copy);
        shell.answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        menuItem(form, "系统设置", "恢复数据…")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        const QStringList texts = shell.answerer.texts();
        // The question is the last text but one, before the closing message. The copy holds 2
        // vehicles and the register 1, as 鲁A67890 was deleted in between. value() gives an empty
        // string for a missing entry, so the check fails instead of crashing.
        QVERIFY2(texts.value(texts.size() - 2).contains(QStringLiteral("中的 2 辆车、0 笔缴费替换数据库服务器上现有的 1 辆车、0 笔缴费吗？")),
                 qPrintable(texts.join('|')));
        QVERIFY2(texts.last().startsWith(QStringLiteral("数据已从")), qPrintable(texts.join('|')));
        // Another PC's session was ended: its next action is told of the restore, the one after
        // finds the restored register.
        QVERIFY_THROWS_EXCEPTION(ServerLink::Replaced, shell.folder.scalar(QStringLiteral("select 1")));
        QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 2);
        QVERIFY(shell.folder.scalar(QStringLiteral("select pg_backend_pid()")) != otherSession);
        // The main window must show the restored register without being reopened, both in its list
        // and in its data set.
        QCOMPARE(form->ListView1->count(), 2);
        QVERIFY(shell.windows->Data1->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A67890")));
        // The register as it was before the restore is kept beside the daily copies.
        const QString kept = shell.windows->office->backup->folder().path();
        QCOMPARE(QDir(kept).entryList({QStringLiteral("data-*-*-*-*.dump")}, QDir::Files).size(), 1);
    }

    // PC B, the program as started, has a payment typed in its fee window when PC A restores the
    // morning's copy. A's question counts what the copy lacks (否 by default). B's 保存 then tells
    // its clerk who restored the register when, stores nothing and keeps what was typed; pressed
    // again, it stores the payment once, on the restored register.
    void anotherPcIsToldOfTheRestoreAndKeepsWhatWasTyped()
    {
        const QString plate = QStringLiteral("鲁A12345");
        Shell pcB;
        pcB.folder.addVehicle(plate, "1");
        pcB.folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费")});
        pcB.writeSettings({{QStringLiteral("database"), pcB.folder.dataLocation()}, {QStringLiteral("province"), QStringLiteral("鲁A")}});
        pcB.start();
        const QString url = pcB.folder.dataLocation();
        const QString morning = pcB.folder.file(QStringLiteral("morning.dump"));
        // Taken before the payment and the change below, so the copy has 1 vehicle with its old
        // 自编号 and 0 payments.
        ServerDump::dump(url, morning);
        QTest::qWait(1100);  // the copy's time is to the second
        // After the copy: a payment booked and a vehicle changed.
        pcB.folder.exec(QStringLiteral("insert into 买费 (车号, 费别, 金额) values (?, '规费', 100)"), {plate});
        // Together with the payment above, this makes the 1 笔缴费 and 1 处修改 that the question must
        // announce as lost.
        pcB.folder.exec(QStringLiteral("update 车辆 set 自编号 = '7' where 车号 = ?"), {plate});

        TForm7* fees = pcB.windows->Form7;
        fees->show();
        QVERIFY(QTest::qWaitForWindowExposed(fees));
        auto* plateEdit = fees->findChild<QLineEdit*>(QStringLiteral("plateEdit"));
        auto* feeKindBox = fees->findChild<QComboBox*>(QStringLiteral("feeKindBox"));
        auto* amountEdit = fees->findChild<QLineEdit*>(QStringLiteral("amountEdit"));
        auto* saveButton = fees->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(plateEdit && feeKindBox && amountEdit && saveButton);
        plateEdit->setText(plate);
        feeKindBox->setCurrentIndex(feeKindBox->findText(QStringLiteral("规费")));
        amountEdit->clear();
        typeText(amountEdit, QStringLiteral("350"));

        {
            // PC A is a second TData1 on the same database within this process, which is why its
            // dialogs are answered through pcB.answerer. The block ends A's objects before B goes
            // on.
            TData1 dataA(url);
            QWidget windowA;
            DataBackup pcA(dataA, &windowA);
            QString question;
            pcB.answerer.handle([&question](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY2(box, "expected the restore's question");
                question = box->text();
                // 否 must be the default, so that a stray Enter does not replace the register. The
                // handler looks at this before it clicks 是 itself.
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
                box->button(QMessageBox::Yes)->click();
            });
            pcB.answerer.answer(QMessageBox::Ok);  // 数据已从“…”恢复。
            QVERIFY(pcA.restoreFrom(morning));
            QCOMPARE(pcB.answerer.pending(), 0);
            QVERIFY2(question.contains(QStringLiteral("中的 1 辆车、0 笔缴费替换数据库服务器上现有的 1 辆车、1 笔缴费吗？")), qPrintable(question));
            QVERIFY2(question.contains(QStringLiteral("备份之后还有 1 笔缴费、1 处修改将会丢失")), qPrintable(question));
        }
        // The test's own link was ended as well: told once, as every PC.
        QVERIFY_THROWS_EXCEPTION(ServerLink::Replaced, pcB.folder.scalar(QStringLiteral("select 1")));

        // Drops the texts of A's dialogs, so that what is joined below begins with the message B's
        // clerk sees.
        pcB.answerer.clear();
        pcB.answerer.answer(QMessageBox::Ok);
        saveButton->click();
        QCOMPARE(pcB.answerer.pending(), 0);
        const QString told = pcB.answerer.texts().join('|');
        QVERIFY2(told.startsWith(QStringLiteral("数据已由 ")) && told.contains(QStringLiteral("从备份恢复")) && told.contains(QStringLiteral("核对最近几笔缴费")),
                 qPrintable(told));
        // Zero covers both payments: the 100 booked after the copy went with the restore, and the
        // 350 just typed was not stored.
        QCOMPARE(pcB.folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 0);
        QCOMPARE(plateEdit->text(), plate);
        QCOMPARE(amountEdit->text(), QStringLiteral("350"));
        QCOMPARE(feeKindBox->currentText(), QStringLiteral("规费"));

        pcB.answerer.clear();
        pcB.answerer.answer(QMessageBox::Ok);  // 该笔缴费已保存!
        saveButton->click();
        QCOMPARE(pcB.answerer.pending(), 0);
        QCOMPARE(pcB.folder.scalar(QStringLiteral("select count(*) from 买费 where 金额 = 350")).toInt(), 1);
        // The total rules out a second booking of the 350 as well as a return of the 100.
        QCOMPARE(pcB.folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 1);
        fees->hide();
    }

    void restoreFromADamagedCopyChangesNothing()
    {
        Shell shell;
        shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()}});
        shell.start();
        const QString damaged = shell.folder.file(QStringLiteral("damaged.dump"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // PGDMP is how a pg_dump archive in custom format begins, so the file passes for a copy by
        // its first bytes and proves unreadable further on.
        file.write(QByteArray("PGDMP") + QByteArray(4000, '\xff'));
        file.close();
        const QByteArray before = shell.folder.dataBytes();

        // A single answer is planned, for the refusal. A question about replacing the data would
        // be one dialog too many, since the copy must be turned down before it is asked.
        shell.answerer.answer(QMessageBox::Ok);
        QVERIFY(!shell.windows->office->backup->restoreFrom(damaged));
        QCOMPARE(shell.answerer.pending(), 0);
        const QString text = shell.answerer.texts().last();
        QVERIFY2(text.contains(QStringLiteral("不能用来恢复")) && text.contains(QStringLiteral("数据库服务器上的数据没有改动")),
                 qPrintable(text));
        QCOMPARE(shell.folder.dataBytes(), before);
        // A refused restore must not leave a copy of the current register in the backup folder
        // either.
        QCOMPARE(dumpsIn(shell.windows->office->backup->folder().path()), QStringList());
    }

    void backupComputerIsAnOptionOfEachPc()
    {
        Shell shell;
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()}});
        shell.start();
        // The handler ticks the box and confirms the dialog; the Ok queued after it answers the
        // message that follows.
        shell.answerer.handle([](QWidget* w) {
            auto* dialog = qobject_cast<TForm2*>(w);
            QVERIFY2(dialog, "expected the options dialog");
            QVERIFY(dialog->CheckBox1->isVisible());
            QVERIFY(!dialog->CheckBox1->isChecked());  // off until this PC is made the one
            dialog->CheckBox1->setChecked(true);
            dialog->BitBtn1->click();
        });
        shell.answerer.answer(QMessageBox::Ok);
        menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        // The same value that dailyCopyByTheBackupComputerOnly() writes to make a PC the backup
        // computer, so the option and the daily copy agree on it.
        QCOMPARE(shell.storedSetting(QStringLiteral("backuppc")), QStringLiteral("1"));
    }
};

int main(int argc, char** argv)
{
    ServerBackupTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_serverbackup.moc"
