#include "data1.h"
#include "errors.h"
#include "officefolder.h"
#include "programfolder.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An installed program's folder (empty data file, lists, a template) and a place for the
// office folder that does not exist yet, several levels deep.
struct Installation {
    Installation()
    {
        Schema::createFile(program.filePath(OfficeFolder::emptyDataFile));
        for (const char* name : OfficeFolder::listFiles)
            write(program.filePath(name), QByteArray(name) + "\r\n");
        write(program.filePath("dypj.frf"), "installed receipt");
        ProgramFolder::setPath(program.path());
    }
    ~Installation()
    {
        ProgramFolder::setPath({});
        ProgramFolder::setOfficePath({});
        QDir::setCurrent(previousDir);
    }
    QString office() const { return home.filePath(QStringLiteral("文档/出租车管理")); }

    QString previousDir = QDir::currentPath();
    QTemporaryDir program;
    QTemporaryDir home;
};

} // namespace

class OfficeFolderTest : public QObject {
    Q_OBJECT
private slots:
    void chosenFolder_data();
    void chosenFolder();
    void writableProgramFolderWithDataStaysTheOffice();
    void firstStartFillsTheFolderOnce();
    void officeCopiesOfSideFilesComeFirst();
    void missingEmptyDataFileLeavesNoDataFile();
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
    QVERIFY(!QFile::exists(data));
    write(data, "");
    const QString chosen = OfficeFolder::choose({}, {});
    QFile::remove(data);
    QCOMPARE(chosen, QString());
}

void OfficeFolderTest::firstStartFillsTheFolderOnce()
{
    Installation installed;
    QVERIFY(OfficeFolder::prepare(installed.office()));
    const QDir office(installed.office());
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
    QVERIFY(ProgramFolder::officePath().isEmpty());
}

QTEST_MAIN(OfficeFolderTest)
#include "tst_officefolder.moc"
