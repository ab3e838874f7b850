#include "backupfolder.h"
#include "errors.h"
#include "sqlitebackup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A connection that is gone again when the object goes.
struct Db {
    explicit Db(const QString& path) : name(QStringLiteral("db-%1").arg(++counter))
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    void exec(const QString& statement)
    {
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    QStringList names()
    {
        QStringList out;
        QSqlQuery query(QStringLiteral("select name from t where name not like '~%' order by rowid"), db);
        while (query.next())
            out << query.value(0).toString();
        return out;
    }
    static inline int counter = 0;
    QString name;
    QSqlDatabase db;
};

// A database of `rows` rows with a name and a 4 KB filler each.
void makeDatabase(const QString& path, const QStringList& names, int fillerRows = 0)
{
    Db d(path);
    d.exec(QStringLiteral("create table t (name text, filler blob)"));
    d.exec(QStringLiteral("begin"));
    for (const QString& name : names)
        d.exec(QStringLiteral("insert into t values ('%1', null)").arg(name));
    for (int i = 0; i < fillerRows; ++i)
        d.exec(QStringLiteral("insert into t values ('~%1', randomblob(4000))").arg(i, 5, 10, QLatin1Char('0')));
    d.exec(QStringLiteral("commit"));
}

} // namespace

class SqliteBackupTest : public QObject {
    Q_OBJECT
private slots:
    void copyIsWholeDatabase();
    void killedBackupLeavesEveryFileIntact();
    void integrityProblem_data();
    void integrityProblem();
    void restoreReplacesContentOrNothing();
    void keepNewestDailyCopies();
};

void SqliteBackupTest::copyIsWholeDatabase()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("data.vhx");
    makeDatabase(source, {"甲", "乙"}, 50);
    const QString target = dir.filePath("copy.vhx");
    writeBytes(target, "an older copy");  // replaced as a whole
    int lastDone = 0, lastTotal = -1;
    SqliteBackup::copyFile(source, target, [&](int done, int total) { lastDone = done, lastTotal = total; }, 8);
    QCOMPARE(lastDone, lastTotal);
    QVERIFY(lastTotal > 50);
    QCOMPARE(SqliteBackup::integrityProblem(target), QString());
    QCOMPARE(Db(target).names(), (QStringList{"甲", "乙"}));
    QVERIFY(!QFile::exists(target + ".part"));

    // A source that is not a database leaves the target as it was.
    const QByteArray before = bytesOf(target);
    writeBytes(dir.filePath("foreign.vhx"), QByteArray(8192, 'x'));
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteBackup::copyFile(dir.filePath("foreign.vhx"), target));
    QCOMPARE(bytesOf(target), before);
    QVERIFY(!QFile::exists(target + ".part"));
}

void SqliteBackupTest::killedBackupLeavesEveryFileIntact()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("data.vhx");
    makeDatabase(source, {"甲"}, 600);  // some 600 pages, copied one by one
    const BackupFolder folder(source, QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString earlier = folder.dailyCopy(QDate(2026, 1, 1));
    SqliteBackup::copyFile(source, earlier);
    const QByteArray sourceBytes = bytesOf(source);
    const QByteArray earlierBytes = bytesOf(earlier);

    const QString target = folder.dailyCopy(QDate(2026, 1, 2));
    QProcess child;
    child.start(QStringLiteral(BACKUP_CHILD), {source, target});
    QVERIFY(child.waitForStarted());
    // Wait until a good part is copied, then kill it without warning.
    QByteArray output;
    while (output.count('\n') < 100 && child.state() == QProcess::Running) {
        child.waitForReadyRead(5000);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(child.state() == QProcess::Running, "the backup ended before it could be killed");
    child.kill();
    QVERIFY(child.waitForFinished());

    QCOMPARE(bytesOf(source), sourceBytes);
    QCOMPARE(bytesOf(earlier), earlierBytes);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(folder.dailyCopies(), QStringList{earlier});
    QCOMPARE(SqliteBackup::integrityProblem(source), QString());

    // The next run starts afresh over the remains of the killed one.
    SqliteBackup::copyFile(source, target);
    QCOMPARE(SqliteBackup::integrityProblem(target), QString());
    QVERIFY(!QFile::exists(target + ".part"));
}

void SqliteBackupTest::integrityProblem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sound");
    QTest::newRow("sound database") << "sound" << true;
    QTest::newRow("damaged pages") << "damaged" << false;
    QTest::newRow("cut short") << "truncated" << false;
    QTest::newRow("text file") << "foreign" << false;
    QTest::newRow("empty file") << "empty" << true;  // SQLite takes an empty file for an empty database
    QTest::newRow("missing") << "missing" << false;
}

void SqliteBackupTest::integrityProblem()
{
    QFETCH(QString, kind);
    QFETCH(bool, sound);
    QTemporaryDir dir;
    const QString path = dir.filePath("file.vhx");
    makeDatabase(path, {"甲"}, 40);
    QByteArray bytes = bytesOf(path);
    if (kind == "damaged") {
        // Garbage over the middle of the file, past the header and the catalogue.
        for (int i = bytes.size() / 2; i < bytes.size() / 2 + 6000; ++i)
            bytes[i] = char(i * 7);
        writeBytes(path, bytes);
    } else if (kind == "truncated") {
        writeBytes(path, bytes.left(bytes.size() / 2));
    } else if (kind == "foreign") {
        writeBytes(path, QByteArray("车号,自编号\n鲁A12345,1\n").repeated(300));
    } else if (kind == "empty") {
        writeBytes(path, {});
    } else if (kind == "missing") {
        QFile::remove(path);
    }
    const QString problem = SqliteBackup::integrityProblem(path);
    QCOMPARE(problem.isEmpty(), sound);
    QCOMPARE(QFile::exists(path), kind != "missing");  // the check never creates a file
}

void SqliteBackupTest::restoreReplacesContentOrNothing()
{
    QTemporaryDir dir;
    const QString live = dir.filePath("data.vhx");
    const QString copy = dir.filePath("copy.vhx");
    makeDatabase(live, {"甲", "乙"});
    SqliteBackup::copyFile(live, copy);
    Db open(live);
    open.exec(QStringLiteral("delete from t where name = '乙'"));
    QCOMPARE(open.names(), QStringList{"甲"});
    QCOMPARE(SqliteBackup::fileOf(open.db), QFileInfo(live).absoluteFilePath());

    SqliteBackup::restoreInto(open.db, copy);
    QCOMPARE(open.names(), (QStringList{"甲", "乙"}));

    const QString foreign = dir.filePath("foreign.vhx");
    writeBytes(foreign, QByteArray(4096, 'z'));
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteBackup::restoreInto(open.db, foreign));
    QCOMPARE(open.names(), (QStringList{"甲", "乙"}));
    QCOMPARE(SqliteBackup::integrityProblem(live), QString());
}

void SqliteBackupTest::keepNewestDailyCopies()
{
    QTemporaryDir dir;
    const BackupFolder folder(dir.filePath("data.vhx"), QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    const QDate first(2025, 12, 1);
    for (int day = 0; day < 35; ++day)
        writeBytes(folder.dailyCopy(first.addDays(day)), "copy");
    const QString other = QDir(folder.path()).filePath("data-2020-01-01-120000.vhx");
    writeBytes(other, "kept aside before a restore");
    folder.keepNewest(30);
    const QStringList left = folder.dailyCopies();
    QCOMPARE(left.size(), 30);
    QCOMPARE(left.first(), folder.dailyCopy(first.addDays(34)));
    QCOMPARE(left.last(), folder.dailyCopy(first.addDays(5)));
    QVERIFY(QFile::exists(other));
}

QTEST_GUILESS_MAIN(SqliteBackupTest)
#include "tst_sqlitebackup.moc"
