// The register on a database server, copied by the office's backup computer after its login and
// restored from such a copy through 恢复数据…, as the clerk works them.
#include "shellfixture.h"

#include "backupfolder.h"
#include "data1.h"
#include "databackup.h"
#include "dataset.h"
#include "errors.h"
#include "mainwindow.h"
#include "officetools.h"
#include "optionsdialog.h"
#include "serverdump.h"
#include "vehiclelistview.h"

#include <QCheckBox>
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
    // The handler runs only once the dialog is open, after planFile has returned, so it holds its
    // own copy of the path; a captured reference could dangle by then.
    answerer.handle([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY2(dialog, "expected a file dialog");
        // fileNameEdit is the object name inside Qt's own file dialog; a native dialog has no such
        // child, and the check below would fail.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object;
        // the direct connection closes the dialog before the handler returns.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

// The trailing star also takes in names that go on after .dump, and sorting by name lets two
// listings be compared as they are.
QStringList dumpsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dump*")}, QDir::Files, QDir::Name);
}

} // namespace

// Each test builds its own Shell and puts vehicles and settings in place before start(), since the
// login already acts on them.
class ServerBackupTest : public QObject {
    Q_OBJECT
private slots:
    void dailyCopyByTheBackupComputerOnly_data()
    {
        QTest::addColumn<bool>("backupComputer");
        QTest::newRow("the backup computer") << true;
        QTest::newRow("another PC") << false;
    }
    void dailyCopyByTheBackupComputerOnly()
    {
        QFETCH(bool, backupComputer);
        Shell shell;
        shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()},
                             {QStringLiteral("backuppc"), backupComputer ? "1" : "0"}});
        const BackupFolder copies(shell.folder.file(QStringLiteral("data.dump")), QStringLiteral("备份"));
        QVERIFY(QDir().mkpath(copies.path()));
        // 32 older days of copies, and one of this computer's broken-off copies of today.
        const QDate today = QDate::currentDate();
        // Opening for writing is enough to create an empty file; with today's copy there will be
        // 33 days, of which the oldest three must go.
        for (int day = 1; day <= 32; ++day) {
            QFile old(copies.dailyCopy(today.addDays(-day)));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        const QString leftover = copies.dailyCopy(today) + QStringLiteral(".%1-999999.part").arg(SqliteBackup::computerName());
        QFile(leftover).open(QIODevice::WriteOnly);
        // Listed before the program starts, so that the other PC's case can show that neither the
        // old copies nor the leftover were touched.
        const QStringList before = dumpsIn(copies.path());
        shell.start();
        DataBackup* backup = shell.windows->office->backup;
        QCOMPARE(backup->folder().path(), copies.path());

        if (!backupComputer) {
            // That nothing happens cannot be waited for, so the program gets half a second in
            // which a copy could appear.
            QTest::qWait(500);
            QCOMPARE(dumpsIn(copies.path()), before);
            return;
        }
        const QString todays = copies.dailyCopy(today);
        // The copy is made while the event loop runs on, so the test polls for it; the thinning
        // out of old copies may finish later and has its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(todays), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(copies.dailyCopies().size(), DataBackup::keptCopies, 10000);
        QCOMPARE(copies.dailyCopies().first(), todays);
        // Today and the 29 days before it make the 30 copies kept; those of 30, 31 and 32 days ago
        // are gone.
        QCOMPARE(copies.dailyCopies().last(), copies.dailyCopy(today.addDays(-29)));
        // Unlike the empty files of the older days, today's copy must be a readable dump with data
        // for the vehicle table.
        QVERIFY(!ServerDump::tableDataEntry(ServerDump::contents(todays), QStringLiteral("车辆")).isEmpty());
        QCOMPARE(QDir(copies.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        // Once a day: a second login the same day leaves the day's copy as it is.
        const QDateTime made = QFileInfo(todays).lastModified();
        // More than a second passes, so a rewritten copy would show a later time even where file
        // times count whole seconds.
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

        // Answers are planned in the order the dialogs appear and before the trigger, which does
        // not return until the modal dialogs are closed.
        planFile(shell.answerer, copy);
        shell.answerer.answer(QMessageBox::Ok);
        menuItem(form, "系统设置", "备份数据…")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        QVERIFY2(shell.answerer.texts().last().startsWith(QStringLiteral("数据已备份到")), qPrintable(shell.answerer.texts().join('|')));

        // The copy holds two vehicles and the register now one, which gives the question below its
        // two different counts.
        shell.folder.exec(QStringLiteral("delete from 车辆 where 车号 = ?"), {QStringLiteral("鲁A67890")});
        // The server process number identifies the fixture's own connection, which plays the other
        // PC; a different number afterwards proves a new session.
        const QVariant otherSession = shell.folder.scalar(QStringLiteral("select pg_backend_pid()"));
        planFile(shell.answerer, copy);
        shell.answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        menuItem(form, "系统设置", "恢复数据…")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        const QStringList texts = shell.answerer.texts();
        // The question is the last text but one, before the closing message; value() gives an
        // empty string instead of asserting if there are fewer texts.
        QVERIFY2(texts.value(texts.size() - 2).contains(QStringLiteral("中的 2 辆车、0 笔缴费替换数据库服务器上现有的 1 辆车、0 笔缴费吗？")),
                 qPrintable(texts.join('|')));
        QVERIFY2(texts.last().startsWith(QStringLiteral("数据已从")), qPrintable(texts.join('|')));
        // Another PC's session was ended: its next action connects again and finds the restored
        // register.
        QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 2);
        QVERIFY(shell.folder.scalar(QStringLiteral("select pg_backend_pid()")) != otherSession);
        // The main window's list shows both vehicles again without the test refreshing it.
        QCOMPARE(form->ListView1->count(), 2);
        QVERIFY(shell.windows->Data1->ADODataSet1->locate(QStringLiteral("车号"), QStringLiteral("鲁A67890")));
        // The register as it was before the restore is kept beside the daily copies.
        const QString kept = shell.windows->office->backup->folder().path();
        QCOMPARE(QDir(kept).entryList({QStringLiteral("data-*-*-*-*.dump")}, QDir::Files).size(), 1);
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
        // The file starts with the signature of a PostgreSQL custom-format dump but goes on with
        // junk, so a look at its first bytes alone would not reject it.
        file.write(QByteArray("PGDMP") + QByteArray(4000, '\xff'));
        file.close();
        const QByteArray before = shell.folder.dataBytes();

        shell.answerer.answer(QMessageBox::Ok);
        // Called directly, without the file dialog; the single planned Ok means the copy is
        // refused before any question about replacing data.
        QVERIFY(!shell.windows->office->backup->restoreFrom(damaged));
        QCOMPARE(shell.answerer.pending(), 0);
        const QString text = shell.answerer.texts().last();
        QVERIFY2(text.contains(QStringLiteral("不能用来恢复")) && text.contains(QStringLiteral("数据库服务器上的数据没有改动")),
                 qPrintable(text));
        QCOMPARE(shell.folder.dataBytes(), before);
        // A refused restore leaves no copy of the register behind either.
        QCOMPARE(dumpsIn(shell.windows->office->backup->folder().path()), QStringList());
    }

    void backupComputerIsAnOptionOfEachPc()
    {
        Shell shell;
        shell.writeSettings({{QStringLiteral("database"), shell.folder.dataLocation()}});
        shell.start();
        shell.answerer.handle([](QWidget* w) {
            auto* dialog = qobject_cast<TForm2*>(w);
            QVERIFY2(dialog, "expected the options dialog");
            QVERIFY(dialog->CheckBox1->isVisible());
            QVERIFY(!dialog->CheckBox1->isChecked());  // off until this PC is made the one
            dialog->CheckBox1->setChecked(true);
            // The click ends the modal dialog from within its handler; the message that follows
            // takes the Ok planned below.
            dialog->BitBtn1->click();
        });
        shell.answerer.answer(QMessageBox::Ok);
        menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
        // The same value that the daily copy test writes to make a PC the backup computer.
        QCOMPARE(shell.storedSetting(QStringLiteral("backuppc")), QStringLiteral("1"));
    }
};

int main(int argc, char** argv)
{
    ServerBackupTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_serverbackup.moc"
