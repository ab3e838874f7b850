// SPDX-License-Identifier: GPL-2.0-or-later
#include "data1.h"
#include "errors.h"
#include "officefolder.h"
#include "programfolder.h"
#include "schema.h"
#include "startplaces.h"
#include "taxisettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable or missing file reads as empty bytes, so a comparison with the expected content
// fails instead of stopping in the helper.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content)
{
    // The destructor of file flushes and closes it when write returns, so the caller can read the
    // content back straight away.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An installed program's folder (empty data file, lists, a template) and a clerk's home whose
// default office folder does not exist yet.
struct Installation {
    Installation()
    {
        Schema::createFile(program.filePath(OfficeFolder::emptyDataFile));
        for (const char* name : OfficeFolder::listFiles)
            write(program.filePath(name), QByteArray(name) + "\r\n");
        write(program.filePath("dypj.frf"), "installed receipt");
        // From here on the program looks for its installed files in the temporary folder, which
        // the lines above have filled.
        ProgramFolder::setPath(program.path());
        qputenv("HOME", QFile::encodeName(home.path()));
        // Qt's standard paths prefer XDG_CONFIG_HOME to HOME for settings, so a value from the
        // tester's session would lead out of the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~Installation()
    {
        ProgramFolder::setPath({});
        ProgramFolder::setOfficePath({});
        // Members are destroyed after this body, so the current directory has left the temporary
        // folders by the time QTemporaryDir removes them.
        QDir::setCurrent(previousDir);
        qputenv("HOME", previousHome);
        if (!previousConfig.isEmpty())
            qputenv("XDG_CONFIG_HOME", previousConfig);
    }
    QString office() const { return OfficeFolder::defaultPath(); }

    // These initialisers run before the constructor's body, so they hold the directory and
    // environment as they were before it changes HOME and before prepare changes the current
    // directory.
    QString previousDir = QDir::currentPath();
    QByteArray previousHome = qgetenv("HOME");
    QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir program;
    QTemporaryDir home;
};

} // namespace

// Qt Test calls the private slots in the order declared here and feeds each test from the slot of
// the same name ending in _data, where there is one.
class OfficeFolderTest : public QObject {
    Q_OBJECT
private slots:
    void chosenFolder_data();
    void chosenFolder();
    void writableProgramFolderWithDataStaysTheOffice();
    void firstStartFillsTheFolderOnce();
    void officeCopiesOfSideFilesComeFirst();
    void missingEmptyDataFileLeavesNoDataFile();
    void onlyTheDefaultFolderIsMade_data();
    void onlyTheDefaultFolderIsMade();
    void startRefusedForAMissingNamedFolder_data();
    void startRefusedForAMissingNamedFolder();
};

void OfficeFolderTest::chosenFolder_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    const QString defaultPath = OfficeFolder::defaultPath();
    QTest::newRow("option") << "/srv/办公室" << "" << "/srv/办公室";
    QTest::newRow("setting") << "" << "/srv/设置的" << "/srv/设置的";
    QTest::newRow("option before setting") << "/srv/办公室" << "/srv/设置的" << "/srv/办公室";
    // The test's own folder is writable but holds no data.vhx.
    QTest::newRow("program folder without data") << "" << "" << defaultPath;
}

void OfficeFolderTest::chosenFolder()
{
    QFETCH(QString, option);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QCOMPARE(OfficeFolder::choose(option, setting), expected);
    QVERIFY(OfficeFolder::defaultPath().endsWith(QStringLiteral("/出租车管理")));
}

void OfficeFolderTest::writableProgramFolderWithDataStaysTheOffice()
{
    const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.vhx"));
    // The test makes and deletes this file itself, so it must not find one that belongs to
    // somebody.
    QVERIFY(!QFile::exists(data));
    write(data, "");
    const QString chosen = OfficeFolder::choose({}, {});
    // The file goes before the comparison, because a failing QCOMPARE returns at once and would
    // leave data.vhx beside the test program for later runs.
    QFile::remove(data);
    QCOMPARE(chosen, QString());
}

void OfficeFolderTest::firstStartFillsTheFolderOnce()
{
    Installation installed;
    QVERIFY(OfficeFolder::prepare(installed.office()));
    const QDir office(installed.office());
    // prepare also moves the current directory to the office, which is what lets TData1 below open
    // data.vhx by its bare name.
    QCOMPARE(QDir::currentPath(), office.absolutePath());
    QCOMPARE(bytes(office.filePath("data.vhx")), bytes(installed.program.filePath(OfficeFolder::emptyDataFile)));
    for (const char* name : OfficeFolder::listFiles)
        QCOMPARE(bytes(office.filePath(name)), QByteArray(name) + "\r\n");
    QVERIFY(!office.exists(QStringLiteral("data.vhx.part")));
    {
        // The program opens data.vhx by its bare name: the office's copy, with the layout in it.
        TData1 data;
        QCOMPARE(data.ADODataSet1->recordCount(), 0);
    }

    // The office's own work survives the next start, and nothing is announced again.
    write(office.filePath("mymc.txt"), "规费\r\n");
    // Overwriting comes after the block above has destroyed TData1. The content is no database, so
    // a second prepare that copied the empty file again would show at once.
    write(office.filePath("data.vhx"), "the office's data");
    QVERIFY(!OfficeFolder::prepare(installed.office()));
    QCOMPARE(bytes(office.filePath("mymc.txt")), QByteArray("规费\r\n"));
    QCOMPARE(bytes(office.filePath("data.vhx")), QByteArray("the office's data"));
}

void OfficeFolderTest::officeCopiesOfSideFilesComeFirst()
{
    Installation installed;
    OfficeFolder::prepare(installed.office());
    const QDir office(installed.office());
    // prepare copies the list files but not the template, so the lookup falls back to the
    // program's folder until the office has its own copy.
    QCOMPARE(ProgramFolder::file("dypj.frf"), installed.program.filePath("dypj.frf"));
    write(office.filePath("dypj.frf"), "adjusted receipt");
    QCOMPARE(bytes(ProgramFolder::file("dypj.frf")), QByteArray("adjusted receipt"));
    QCOMPARE(ProgramFolder::file("model.txt"), office.filePath("model.txt"));
    // Written side files go to the office even where it has no copy yet.
    QFile::remove(office.filePath("ticket.txt"));
    QCOMPARE(ProgramFolder::writableFile("ticket.txt"), office.filePath("ticket.txt"));
}

void OfficeFolderTest::missingEmptyDataFileLeavesNoDataFile()
{
    Installation installed;
    QFile::remove(installed.program.filePath(OfficeFolder::emptyDataFile));
    try {
        OfficeFolder::prepare(installed.office());
        QFAIL("expected an error");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("空白数据文件")), qPrintable(e.text()));
    }
    QVERIFY(!QFile::exists(QDir(installed.office()).filePath("data.vhx")));
    // A failed prepare must not register the office path either, or later lookups would go to a
    // folder without data.
    QVERIFY(ProgramFolder::officePath().isEmpty());
}

void OfficeFolderTest::onlyTheDefaultFolderIsMade_data()
{
    QTest::addColumn<QString>("folder");  // "default", or a path below the clerk's home
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("refused");
    QTest::newRow("default, first start") << "default" << false << false;
    QTest::newRow("named, made empty by the clerk") << "共享/出租车" << true << false;
    QTest::newRow("named, missing: a network drive not connected") << "共享/出租车" << false << true;
    QTest::newRow("named, missing with the folder above") << "网络盘/出租车" << false << true;
}

void OfficeFolderTest::onlyTheDefaultFolderIsMade()
{
    QFETCH(QString, folder);
    QFETCH(bool, exists);
    QFETCH(bool, refused);
    Installation installed;
    QDir::setCurrent(installed.home.path());
    // 共享 exists in each row, so 共享/出租车 lacks just its last folder, while 网络盘/出租车 lacks the one
    // above as well.
    QVERIFY(QDir().mkpath(installed.home.filePath(QStringLiteral("共享"))));
    const QString path = folder == "default" ? installed.office() : installed.home.filePath(folder);
    if (exists)
        QVERIFY(QDir().mkpath(path));
    if (!refused) {
        QVERIFY(OfficeFolder::prepare(path));
        QVERIFY(QFile::exists(QDir(path).filePath("data.vhx")));
        return;
    }
    try {
        OfficeFolder::prepare(path);
        QFAIL("expected an error");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), OfficeFolder::missingFolderText(path));
        QVERIFY2(e.text().startsWith(QStringLiteral("找不到数据文件夹“%1”。网络盘未连接？请连接后再启动程序。")
                                         .arg(QDir::toNativeSeparators(path))),
                 qPrintable(e.text()));
    }
    QVERIFY(!QFileInfo::exists(path));
    // A refusal must not fall back to the default folder, where the clerk would work on an empty
    // register without noticing.
    QVERIFY(!QFileInfo::exists(installed.office()));
    QCOMPARE(QDir::currentPath(), installed.home.path());
    QVERIFY(ProgramFolder::officePath().isEmpty());
}

// The start refuses a missing folder whether --folder or the settings name it; a relative one
// counts from the folder the program was started in.
void OfficeFolderTest::startRefusedForAMissingNamedFolder_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("setting");
    QTest::newRow("by --folder") << "D" << "";
    QTest::newRow("by the settings") << "" << "D";
    QTest::newRow("by the settings, a relative path") << "" << "网络盘/D";
}

void OfficeFolderTest::startRefusedForAMissingNamedFolder()
{
    QFETCH(QString, option);
    QFETCH(QString, setting);
    Installation installed;
    QDir::setCurrent(installed.home.path());
    const QString settings = installed.home.filePath(QStringLiteral("settings.ini"));
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // before settle reads it.
    QSettings(settings, QSettings::IniFormat).setValue("folder", setting);
    // Leaving the test by a failed check or by its end runs this destructor, so the named settings
    // file is not carried over to the next row.
    struct Forget {
        ~Forget() { TaxiSettingsStore::useNamedFile({}); }
    } forget;
    // The option wins over the setting, and a relative name is completed with the start folder: D
    // becomes D below the clerk's home.
    const QString missing = installed.home.filePath(option.isEmpty() ? setting : option);
    try {
        StartPlaces::settle(QStringLiteral("settings.ini"), option);
        QFAIL("expected an error");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), OfficeFolder::missingFolderText(missing));
    }
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(QDir::currentPath(), installed.home.path());
}

// QTEST_MAIN creates the application object that applicationDirPath needs.
QTEST_MAIN(OfficeFolderTest)
#include "tst_officefolder.moc"
