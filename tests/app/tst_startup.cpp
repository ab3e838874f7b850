// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"

#include "data1.h"
#include "databackup.h"
#include "dateformat.h"
#include "errors.h"
#include "logindialog.h"
#include "ordinaryuser.h"
#include "mainwindow.h"
#include "officetools.h"
#include "passworddigest.h"
#include "programfolder.h"
#include "sql.h"
#include "startplaces.h"
#include "taxisettings.h"
#include "vehiclelistview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Reads the plates from top to bottom as the list shows them, so a comparison checks their order
// too.
QStringList listTexts(const VehicleListView* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->plate(i);
    return texts;
}

// Takes the rows in the dataset's own order. Set beside listTexts() it shows that the two orders
// are independent: the setting sorts the dataset, while the list stays by plate.
QStringList datasetColumn(Dataset& dataset, const QString& field)
{
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values << dataset.value(row, dataset.fieldIndex(field)).toString();
    return values;
}

} // namespace

// Follows the program from its settings file through the login to the main window. A test prepares
// the folder, settings and environment first, then plans the login and any message, and only then
// starts, because the start itself reads the files and asks for the password. A refused start
// shows up in three ways: a message box and a closed main window, a DatabaseError thrown before
// the login, or a text returned by the settings check without any window.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutSettings();
    void sortByOwnNumber();
    void emptyRegister();
    void unreadableSettingsRefuseTheStart_data();
    void unreadableSettingsRefuseTheStart();
    void namedSettingsFileMustExist_data();
    void namedSettingsFileMustExist();
    void relativeSettingsFileCountsFromTheStartFolder_data();
    void relativeSettingsFileCountsFromTheStartFolder();
    void plainPasswordBecomesDigestAtLogin();
    void dataFileThatCannotBeSavedRefusedBeforeLogin_data();
    void dataFileThatCannotBeSavedRefusedBeforeLogin();
    void loginAccepted_data();
    void loginAccepted();
    void loginRefusedEndsProgram_data();
    void loginRefusedEndsProgram();
    void vehicleListRebuiltWhileAnotherProgramHoldsTheFile();
    void clickOnPlateMovesToThatVehicle();
    void adjustLayoutAt1000x700();
    void everyMenuItemWorks();
};

// Three vehicles whose three orders all differ: as added 30003, 10001, 20002; by plate 10001,
// 20002, 30003; by own number 30003, 20002, 10001. Whichever order a test reads back therefore
// names the sort behind it.
static void addPlates(Shell& shell)
{
    // Added out of order; own numbers run against plate order.
    shell.folder.addVehicle(QStringLiteral("鲁A30003"), QStringLiteral("1"));
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("3"));
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), QStringLiteral("2"));
}

void StartupTest::firstStartWithoutSettings()
{
    Shell shell;
    addPlates(shell);
    // Makes sure the fixture has not created the file, or its existence after the start would
    // prove nothing.
    QVERIFY(!QFile::exists(shell.folder.settingsFile()));
    // With no password stored, an empty entry is the one that lets the user in.
    shell.start(QString());

    Tmainform* form = shell.mainform();
    QVERIFY(form->isVisible());
    QVERIFY(QFile::exists(shell.folder.settingsFile()));  // the key is created
    // It holds the password's digest: for its owner's eyes only.
    QCOMPARE(QFile::permissions(shell.folder.settingsFile())
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(form->windowTitle(), QStringLiteral("出租车管理"));  // no company name: the program's name alone
    QCOMPARE(form->sort(), QString());
    QCOMPARE(form->password(), QString());
    // Without a sort setting the vehicles come by plate, not in the order they were added.
    QCOMPARE(datasetColumn(*shell.windows->Data1->ADODataSet1, QStringLiteral("车号")),
             (QStringList{QStringLiteral("鲁A10001"), QStringLiteral("鲁A20002"), QStringLiteral("鲁A30003")}));
    QCOMPARE(listTexts(form->ListView1),
             (QStringList{QStringLiteral("鲁A10001"), QStringLiteral("鲁A20002"), QStringLiteral("鲁A30003")}));
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("车辆总数： 3 台"));
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("  "));
    QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
    QCOMPARE(ShortDate::format(), QStringLiteral("yyyy-M-d"));
    // A first start goes through without a single message.
    QCOMPARE(shell.answerer.shown().size(), 0);
    // The clock writes today's date in the short format, then the time.
    QTRY_VERIFY_WITH_TIMEOUT(form->statusPanel(2)->text().startsWith(ShortDate::toText(QDate::currentDate()) + ' '), 3000);
}

void StartupTest::sortByOwnNumber()
{
    Shell shell;
    addPlates(shell);
    shell.writeSettings({{"sort", "1"}, {"company", QStringLiteral("平安出租")}});
    shell.start();

    Tmainform* form = shell.mainform();
    QCOMPARE(form->sort(), QStringLiteral("1"));
    // By own number, which for these vehicles is the reverse of the plate order.
    QCOMPARE(datasetColumn(*shell.windows->Data1->ADODataSet1, QStringLiteral("自编号")),
             (QStringList{"1", "2", "3"}));
    // The list keeps to the plates even though the dataset behind it is sorted by own number.
    QCOMPARE(listTexts(form->ListView1),
             (QStringList{QStringLiteral("鲁A10001"), QStringLiteral("鲁A20002"), QStringLiteral("鲁A30003")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("平安出租---出租车管理"));
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("  平安出租"));
}

// No vehicle at all is a normal state: the start succeeds and the panel counts 0.
void StartupTest::emptyRegister()
{
    Shell shell;
    shell.start();
    QCOMPARE(shell.mainform()->ListView1->count(), 0);
    QCOMPARE(shell.mainform()->statusPanel(0)->text(), QStringLiteral("车辆总数： 0 台"));
}

void StartupTest::unreadableSettingsRefuseTheStart_data()
{
    // "setup" picks how the file is spoilt in the test below; "reason" is the text that must
    // follow the path in the message.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    // A settings path below a plain file can be neither opened nor created.
    QTest::newRow("cannot be created") << "below a file" << QStringLiteral("无法建立它所在的文件夹");
    QTest::newRow("a folder in its place") << "folder" << QStringLiteral("无法打开它");
    QTest::newRow("damaged") << "garbage" << QStringLiteral("它已损坏");
}

void StartupTest::unreadableSettingsRefuseTheStart()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    Shell shell;
    addPlates(shell);
    // The usual path serves for the folder and the damaged file; the first case alone moves it
    // below a plain file.
    QString settings = shell.folder.settingsFile();
    if (setup == "below a file") {
        QFile blocker(shell.folder.file("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Closed with nothing written: its mere existence as a file is what blocks the path.
        blocker.close();
        settings = shell.folder.file("blocker/settings.ini");
    } else if (setup == "folder") {
        // Creates a folder with the very name the settings file should have.
        QVERIFY(QDir().mkpath(settings));
    } else {
        QFile garbage(settings);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The length is given because the bytes include a zero, at which a plain C string would
        // end. 14 bytes repeated 20 times make a file of 280.
        garbage.write(QByteArray("password=\0\x01\xff\xfe", 14).repeated(20));
        garbage.close();
    }
    // Has to come after the Shell is built and before the start, which reads the variable.
    qputenv("TAXI_SETTINGS", QFile::encodeName(settings));
    // Only the message comes: no login dialog, so no password is ever compared.
    shell.answerer.answer(QMessageBox::Ok);
    shell.startUnanswered();

    QCOMPARE(shell.answerer.shown().size(), 1);
    const auto& box = shell.answerer.shown().first();
    // The message must name the file in the platform's own notation and then give the reason for
    // this case, so the user knows what to look at.
    QVERIFY2(box.text.startsWith(QStringLiteral("无法读取设置“%1”：%2").arg(QDir::toNativeSeparators(settings), reason)),
             qPrintable(box.text));
    QVERIFY(box.text.contains(QStringLiteral("程序不能启动")));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QTRY_VERIFY(!shell.mainform()->isVisible());
    // No login dialog exists below the main window, not even a hidden one.
    QVERIFY(!shell.mainform()->findChild<TPasswordDlg*>());
}

void StartupTest::namedSettingsFileMustExist_data()
{
    // "option" is the file named on the command line and "environment" the one in TAXI_SETTINGS;
    // empty means not named. Of the two names, old.ini exists and new.ini does not.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("refused");  // the file the message names; empty: the start goes on
    QTest::newRow("option names a new file") << "new.ini" << "" << "new.ini";
    QTest::newRow("environment names a new file") << "" << "new.ini" << "new.ini";
    // The option wins, so the missing file in the environment does not matter. The next row is the
    // reverse: an existing file there does not rescue a wrong option.
    QTest::newRow("option before a new file in the environment") << "old.ini" << "new.ini" << "";
    QTest::newRow("option names a new file, environment an old one") << "new.ini" << "old.ini" << "new.ini";
    QTest::newRow("nothing named: the default place") << "" << "" << "";
}

void StartupTest::namedSettingsFileMustExist()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, refused);
    TestFolder folder;
    QFile old(folder.file("old.ini"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    // An empty name must stay empty; joined to the folder it would turn into a path and count as
    // named.
    const auto inFolder = [&](const QString& name) { return name.isEmpty() ? name : folder.file(name); };
    qputenv("TAXI_SETTINGS", QFile::encodeName(inFolder(environment)));

    // Calls the check alone, without windows or login. It returns the message to show, or an empty
    // text when the start may go on.
    const QString message = TaxiSettingsStore::missingNamedFile(inFolder(option));
    if (refused.isEmpty()) {
        QCOMPARE(message, QString());
    } else {
        QVERIFY2(message.startsWith(QStringLiteral("找不到设置文件“%1”").arg(QDir::toNativeSeparators(folder.file(refused)))),
                 qPrintable(message));
        // Looking for the file must not create it, or a mistyped name would be accepted at the
        // second try.
        QVERIFY(!QFile::exists(folder.file(refused)));
    }
}

void StartupTest::relativeSettingsFileCountsFromTheStartFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the right password") << QStringLiteral("出租车8") << true;
    // This row tells the two files apart: a newly made, empty settings file would let the empty
    // entry in.
    QTest::newRow("an empty entry") << QString() << false;
    QTest::newRow("a wrong password") << QStringLiteral("出租车") << false;
}

// `taxi --settings settings.ini --folder D`, started in the folder that holds the settings: the
// settings are read there, not from a new empty file in D, whose empty password would let anyone in.
void StartupTest::relativeSettingsFileCountsFromTheStartFolder()
{
    SKIP_ON_SERVER();
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Shell shell;  // its folder is D, with the data
    QTemporaryDir startFolder;
    // The QSettings object is a temporary, and its destructor writes the file at the end of this
    // statement, before settle() needs it.
    QSettings(startFolder.filePath("settings.ini"), QSettings::IniFormat)
        .setValue("password", PasswordDigest::make(QStringLiteral("出租车8")));
    // The relative name counts from this folder, so it must be current before settle() is called.
    QDir::setCurrent(startFolder.path());
    // The named file and the office path are static state that outlives the test. A destructor
    // puts them back even when a failed check returns early.
    struct Forget {
        ~Forget()
        {
            TaxiSettingsStore::useNamedFile({});
            ProgramFolder::setOfficePath({});
        }
    } forget;

    // Resolves the settings name first and moves to the data folder afterwards; the comparisons
    // below confirm the move. In the other order settings.ini would be looked for among the data.
    const StartPlaces::Office office = StartPlaces::settle(QStringLiteral("settings.ini"), shell.folder.path());
    QCOMPARE(office.folder, shell.folder.path());
    QVERIFY(!office.newData);
    QCOMPARE(QDir::currentPath(), shell.folder.path());
    shell.planLogin(typed);
    // Only a refused entry brings a message; an answer planned for the accepted one would stay
    // unused.
    if (!accepted)
        shell.answerer.answer(QMessageBox::Ok);
    shell.startUnanswered();

    if (accepted) {
        QVERIFY(shell.answerer.shown().isEmpty());
        QVERIFY(shell.mainform()->isVisible());
    } else {
        QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("密码不正确！")});
        QTRY_VERIFY(!shell.mainform()->isVisible());
    }
    // Nothing was created beside the data: the file in the start folder was the one used
    // throughout.
    QVERIFY(!QFile::exists(shell.folder.settingsFile()));
}

void StartupTest::plainPasswordBecomesDigestAtLogin()
{
    Shell shell;
    shell.writeSettings({{"password", QStringLiteral("abc123")}});
    shell.start(QStringLiteral("abc123"));
    QVERIFY(shell.answerer.shown().isEmpty());
    // Read after the login: entering the right password was enough to replace the plain text by
    // its digest.
    const QString stored = shell.storedSetting("password");
    QVERIFY2(PasswordDigest::isDigest(stored), qPrintable(stored));
    QVERIFY(PasswordDigest::matches(stored, QStringLiteral("abc123")));
    // The digest must not match the empty password either, or the change would have opened the
    // program to anyone.
    QVERIFY(!PasswordDigest::matches(stored, QString()));
}

void StartupTest::dataFileThatCannotBeSavedRefusedBeforeLogin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    // The engine's own English text, expected on the lines after the message meant for the clerk.
    QTest::addColumn<QString>("engineText");
    QTest::newRow("read-only") << "read-only" << QStringLiteral("是只读的，无法保存修改。请让管理员给予")
                               << "attempt to write a readonly database";
    QTest::newRow("locked by another program's write") << "locked" << QStringLiteral("正被另一个程序使用")
                                                       << "database is locked";
}

void StartupTest::dataFileThatCannotBeSavedRefusedBeforeLogin()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    QFETCH(QString, engineText);
    Shell shell;
    addPlates(shell);
    // Kept to show at the end that the refused start changed no byte of the data file.
    const QByteArray before = shell.folder.dataBytes();
    std::unique_ptr<AsOrdinaryUser> ordinary;
    if (how == "locked") {
        // Takes SQLite's write lock through the fixture's own connection and holds it until the
        // ROLLBACK below. Others can still read, so it is the attempt to write that fails.
        shell.folder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // Other users need to enter and read the folder, or the file could not be reached at all
        // and a different error would appear.
        QFile::setPermissions(shell.folder.path(), QFile::permissions(shell.folder.path()) | QFile::ExeOther | QFile::ReadOther);
        QFile::setPermissions(shell.folder.dataFile(), QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
        // Permission bits do not stop root from writing, so the start has to run as an ordinary
        // user for the read-only case to mean anything.
        ordinary = std::make_unique<AsOrdinaryUser>();
    }
    QString error;
    // The refusal arrives as an exception, not as a message box. Its text is kept and checked
    // after the conditions are undone.
    try {
        shell.startUnanswered();
    } catch (const DatabaseError& e) {
        error = e.text();
    }
    // Gives up the ordinary user before the file is examined again; in the locked case the pointer
    // is empty and this does nothing.
    ordinary.reset();
    if (how == "locked")
        shell.folder.exec(QStringLiteral("ROLLBACK"));
    // Refused while the program starts: nobody was asked for a password.
    QVERIFY(shell.answerer.shown().isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(error.contains(QDir::toNativeSeparators(shell.folder.dataFile())));
    // Section 1 and onwards is everything after the first line break, so the part for the clerk is
    // cut off and the engine's text must match exactly.
    QCOMPARE(error.section(QLatin1Char('\n'), 1), engineText);
    QCOMPARE(shell.folder.dataBytes(), before);
}

void StartupTest::loginAccepted_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("digest") << PasswordDigest::make(QStringLiteral("出租车8")) << QStringLiteral("出租车8");
    // A password stored as plain text is accepted as well as a digest.
    QTest::newRow("plain text of an earlier installation") << QStringLiteral("abc123") << QStringLiteral("abc123");
    QTest::newRow("digest of the empty password") << PasswordDigest::make(QString()) << QString();
}

void StartupTest::loginAccepted()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    Shell shell;
    shell.writeSettings({{"password", stored}});
    shell.start(typed);
    QVERIFY(shell.answerer.shown().isEmpty());
    // A refused login closes the window with a delay, so visibility is checked only after a short
    // wait.
    QTest::qWait(50);
    QVERIFY(shell.mainform()->isVisible());
}

void StartupTest::loginRefusedEndsProgram_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("how");  // "type:TEXT", "cancel" or "escape"
    QTest::addColumn<bool>("message");
    QTest::newRow("no password stored, something typed") << QString() << "type:x" << true;
    QTest::newRow("letter case differs") << QStringLiteral("Secret") << "type:secret" << true;
    QTest::newRow("wrong against a digest") << PasswordDigest::make(QStringLiteral("right")) << "type:wrong" << true;
    // Nothing follows the colon, so the dialog is confirmed with an empty field.
    QTest::newRow("empty against a plain password") << QStringLiteral("abc") << "type:" << true;
    QTest::newRow("cancel") << QString() << "cancel" << false;
    QTest::newRow("escape") << QString() << "escape" << false;
}

void StartupTest::loginRefusedEndsProgram()
{
    QFETCH(QString, stored);
    QFETCH(QString, how);
    QFETCH(bool, message);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A10001"));
    shell.writeSettings({{"password", stored}});
    if (how.startsWith("type:")) {
        // "type:" has five characters, and the rest is the entry: "type:x" gives "x", and "type:"
        // alone gives an empty text.
        shell.planLogin(how.mid(5));
        shell.answerer.answer(QMessageBox::Ok);
    } else {
        // Leaving the dialog is not a wrong password, so no message is planned; if one came, the
        // check on shown() would fail.
        shell.answerer.handle([how](QWidget* w) {
            auto* dialog = qobject_cast<TPasswordDlg*>(w);
            if (how == "cancel")
                dialog->CancelBtn->click();
            else
                QTest::keyClick(dialog->Password, Qt::Key_Escape);
        });
    }
    shell.startUnanswered();

    if (message) {
        QCOMPARE(shell.answerer.shown().size(), 1);
        const auto& box = shell.answerer.shown().first();
        QCOMPARE(box.text, QStringLiteral("密码不正确！"));
        QCOMPARE(box.caption, QString());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QVERIFY(shell.answerer.shown().isEmpty());
    }
    // With the main window closed no window is left, so the event loop ends.
    QTRY_VERIFY(!shell.mainform()->isVisible());
    // Together with the loop below this shows that the program really ends: Qt quits when the last
    // window closes, and none is left visible.
    QVERIFY(QApplication::quitOnLastWindowClosed());
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    // The remaining start-up steps still ran.
    QCOMPARE(shell.mainform()->ListView1->count(), 1);
}

// Another program takes the data file while the program runs (the upgrader, a second copy):
// rebuilding the list, as closing the vehicle window does, tells the clerk and goes on, and the
// drivers shown are never those of the vehicle before.
void StartupTest::vehicleListRebuiltWhileAnotherProgramHoldsTheFile()
{
    SKIP_ON_SERVER();
    Shell shell;
    addPlates(shell);
    // Gives a driver to the last vehicle by plate, the one that is current after the start and
    // after each rebuild.
    shell.folder.exec(QStringLiteral("insert into 驾驶员 (车号, 驾驶员) values (?, ?)"), {QStringLiteral("鲁A30003"), QStringLiteral("张三")});
    shell.planLogin(QString());
    // The windows are built by hand because the spy must be connected before show() sets the
    // start-up in motion.
    shell.windows = std::make_unique<ProgramWindows>();
    QSignalSpy backedUp(shell.windows->office->backup, &DataBackup::dailyFinished);
    shell.mainform()->show();
    // Waits up to 20 seconds for the daily backup to finish, so that it is not working on the data
    // file when the lock is taken.
    QTRY_COMPARE_WITH_TIMEOUT(backedUp.count(), 1, 20000);
    TData1& data = *shell.windows->Data1;
    QCOMPARE(data.drivers->recordCount(), 1);
    // SQLite retries for this many milliseconds before it reports a locked file; 200 keeps the
    // test short.
    Sql::exec(data.ADOConnection1, QStringLiteral("PRAGMA busy_timeout = 200"));
    // Leaves the vehicle that has the driver, so that the rebuild has to move back to it and read
    // its drivers anew.
    data.ADODataSet1->first();

    // An exclusive transaction keeps the program from reading the drivers too, which the immediate
    // one in the earlier test would allow.
    shell.folder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    shell.answerer.answer(QMessageBox::Ok);
    shell.mainform()->RefreshVehicleList();
    // The message may come after RefreshVehicleList() has returned, and the lock must be held
    // until it is there.
    QTRY_COMPARE(shell.answerer.shown().size(), 1);
    shell.folder.exec(QStringLiteral("ROLLBACK"));
    const QString text = shell.answerer.shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("正被另一个程序使用")), qPrintable(text));
    QVERIFY(text.contains(QDir::toNativeSeparators(shell.folder.dataFile())));
    QVERIFY(shell.mainform()->isVisible());
    // The list is still complete: the failure neither empties it nor closes the window.
    QCOMPARE(shell.mainform()->ListView1->count(), 3);
    QCOMPARE(data.ADODataSet1->fieldValue(QStringLiteral("车号")).toString(), QStringLiteral("鲁A30003"));
    // This vehicle does have a driver, as the count of 1 before showed. Zero means that the rows
    // could not be read and that no older ones were left standing in their place.
    QCOMPARE(data.drivers->recordCount(), 0);

    // Once the other program lets go, the next rebuild shows the drivers again.
    shell.mainform()->RefreshVehicleList();
    QCOMPARE(data.drivers->recordCount(), 1);
}

void StartupTest::clickOnPlateMovesToThatVehicle()
{
    Shell shell;
    addPlates(shell);
    shell.start();
    Tmainform* form = shell.mainform();
    Dataset& vehicles = *shell.windows->Data1->ADODataSet1;
    // After the start the last vehicle by plate is current, so the click below has to move the
    // dataset.
    QCOMPARE(vehicles.fieldValue(QStringLiteral("车号")).toString(), QStringLiteral("鲁A30003"));

    // The vehicle window opens on the plate clicked; closing it rebuilds the list, which leaves
    // the last vehicle current again.
    shell.folder.writeListFile(QStringLiteral("model.txt"), {QStringLiteral("桑塔纳")});
    QString openedOn;
    // The plate is noted while the window is open, because closing it moves the dataset again. Any
    // other window leaves openedOn empty and fails the comparison.
    shell.answerer.handle([&](QWidget* window) {
        if (window->objectName() == QLatin1String("car"))
            openedOn = vehicles.fieldValue(QStringLiteral("车号")).toString();
        static_cast<QDialog*>(window)->reject();
    });
    VehicleListView* list = form->ListView1;
    // Rows count from 0, so row 1 is the second plate, 鲁A20002. The click goes to the middle of
    // the item as drawn.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QTRY_COMPARE(openedOn, QStringLiteral("鲁A20002"));
    QCOMPARE(vehicles.fieldValue(QStringLiteral("车号")).toString(), QStringLiteral("鲁A30003"));

    // Empty space below the items: nothing opens and nothing is shown.
    list->clearSelection();
    // Two pixels from the lower right corner of the viewport, far below three items.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
    // Time for a window that should not open to do so before its absence is checked.
    QTest::qWait(50);
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY(shell.answerer.shown().isEmpty());
}

void StartupTest::adjustLayoutAt1000x700()
{
    Shell shell;
    shell.start();
    Tmainform* form = shell.mainform();
    // The size of the title bar and borders, which depends on the window system. resize() sets the
    // inner area, so this is subtracted: with a frame of 8 by 30 the inner size would be 992 by
    // 670.
    const QSize frame = form->frameGeometry().size() - form->geometry().size();
    form->resize(QSize(1000, 700) - frame);
    // The window system may apply the new size later, and the layout can be measured only then.
    QTRY_COMPARE(form->frameGeometry().size(), QSize(1000, 700));
    QCOMPARE(form->DBGrid1->height(), 616);
    QCOMPARE(form->DBGrid1->width(), 800);
    // The panel begins 20 pixels to the right of the grid, which is 800 wide.
    QCOMPARE(form->Panel1->x(), form->DBGrid1->x() + 800 + 20);
}

void StartupTest::everyMenuItemWorks()
{
    Shell shell;
    shell.start();
    QWidget* form = shell.mainform();
    // The item's name goes along as the failure text, since the loop gives no other hint which one
    // was disabled.
    for (const char* item : {"车型列表", "买费列表", "车票面值", "修改密码", "选项...", "退出"})
        QVERIFY2(menuItem(form, "系统设置", item)->isEnabled(), item);
    QVERIFY(menuItem(form, "帮助", "使用说明")->isEnabled());
    QVERIFY(menuItem(form, "帮助", "关于…")->isEnabled());
    QVERIFY(menuItem(form, "车辆管理", "车辆缴费")->isEnabled());
    QVERIFY(menuItem(form, "打印", "打印一览表")->isEnabled());
    QVERIFY(menuItem(form, "公司事务", "统计")->isEnabled());

    // Comes last because it closes the main window.
    menuItem(form, "系统设置", "退出")->trigger();
    QVERIFY(!form->isVisible());
}

// The runner's result is passed on as the exit code, so a failed test makes the process report
// failure.
int main(int argc, char** argv)
{
    StartupTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_startup.moc"
