// SPDX-License-Identifier: GPL-2.0-or-later
#include "backupfolder.h"
#include "errors.h"
#include "keptname.h"
#include "registerholder.h"
#include "sqlitebackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <thread>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, or creates it; the folder must already exist. A failed check
// returns from this helper, not from the test calling it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A connection that is gone again when the object goes.
struct Db {
    // The counter gives each object a connection name of its own. Qt replaces a connection when
    // its name is used again, so two objects open at once would otherwise disturb each other.
    explicit Db(const QString& path) : name(QStringLiteral("db-%1").arg(++counter))
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opening is not checked here; a connection that failed to open shows when a statement is
        // run. SQLite creates the file if it is missing.
        db.open();
    }
    ~Db()
    {
        db.close();
        // The member must let go of the connection before removeDatabase(), which otherwise warns
        // that it is still in use. Queries made by the methods are local and already gone.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    void exec(const QString& statement)
    {
        QSqlQuery query(db);
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    }
    // Filler rows have names starting with ~ and are left out; the rest come in the order they
    // were inserted.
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
    // Creates the table, so the path must not hold such a database yet. The connection closes on
    // return, which lets callers read or damage the bytes directly.
    Db d(path);
    d.exec(QStringLiteral("create table t (name text, filler blob)"));
    // One transaction for all rows; otherwise each insert would be a commit of its own and
    // thousands of filler rows would take far longer.
    d.exec(QStringLiteral("begin"));
    for (const QString& name : names)
        d.exec(QStringLiteral("insert into t values ('%1', null)").arg(name));
    for (int i = 0; i < fillerRows; ++i)
        d.exec(QStringLiteral("insert into t values ('~%1', randomblob(4000))").arg(i, 5, 10, QLatin1Char('0')));
    d.exec(QStringLiteral("commit"));
}

} // namespace

// Tests backing up, checking and restoring SQLite files, the folder that keeps the daily copies,
// and reading a foreign file into a given layout. Each test builds small databases in its own
// temporary directory, then compares rows through Db or whole files through bytesOf(). A repeated
// pattern is that an operation refused, stopped or killed must leave the earlier files as they
// were and no half-written copy under the final name.
class SqliteBackupTest : public QObject {
    Q_OBJECT
private slots:
    void copyIsWholeDatabase();
    void killedBackupLeavesEveryFileIntact();
    void integrityProblem_data();
    void integrityProblem();
    void stoppedCheckEndsAtOnce();
    void restoreReplacesContentOrNothing();
    void restoreUnderAnotherProgramsLockEnds();
    void anotherProgramsWriteLockSeenAtOnce();
    void keptCopiesOfOneMomentKeepEachOther();
    void keepNewestDailyCopies_data();
    void keepNewestDailyCopies();
    void leftoverPartsRemoved_data();
    void leftoverPartsRemoved();
    void foreignFileReadIntoLayout_data();
    void foreignFileReadIntoLayout();
};

void SqliteBackupTest::copyIsWholeDatabase()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("data.vhx");
    makeDatabase(source, {"甲", "乙"}, 50);
    const QString target = dir.filePath("copy.vhx");
    writeBytes(target, "an older copy");  // replaced as a whole
    // The two start out different, so finding them equal later also shows that progress was
    // reported at all.
    qint64 lastDone = 0, lastTotal = -1;
    SqliteBackup::Job job;
    job.onProgress = [&](qint64 done, qint64 total) { lastDone = done, lastTotal = total; };
    SqliteBackup::copyFile(source, target, &job, 8);
    QCOMPARE(lastDone, lastTotal);
    // Each of the 50 filler rows nearly fills a 4 KB page, so a total that covers the whole
    // database is above 50.
    QVERIFY(lastTotal > 50);
    QCOMPARE(SqliteBackup::integrityProblem(target), QString());
    QCOMPARE(Db(target).names(), (QStringList{"甲", "乙"}));
    QVERIFY(!QFile::exists(SqliteBackup::partName(target)));

    // A source that is not a database leaves the target as it was.
    const QByteArray before = bytesOf(target);
    // Without the SQLite header these bytes are no database, and the copy must fail before it
    // touches the target.
    writeBytes(dir.filePath("foreign.vhx"), QByteArray(8192, 'x'));
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteBackup::copyFile(dir.filePath("foreign.vhx"), target));
    QCOMPARE(bytesOf(target), before);
    QVERIFY(!QFile::exists(SqliteBackup::partName(target)));

    // A copy refused when complete never takes the name.
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteBackup::copyFile(source, target, nullptr, 1024, [](const QString& part) {
        // The callback is handed the finished part before it takes the target's name. Throwing
        // here gives up the copy, and the checks below expect the part to be removed as well.
        QVERIFY(QFile::exists(part));
        throw AppError(QStringLiteral("refused"));
    }));
    QCOMPARE(bytesOf(target), before);
    QVERIFY(!QFile::exists(SqliteBackup::partName(target)));
}

void SqliteBackupTest::killedBackupLeavesEveryFileIntact()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("data.vhx");
    makeDatabase(source, {"甲"}, 600);  // some 600 pages, copied one by one
    const BackupFolder folder(source, QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    // A finished copy from the day before stands beside the one to be killed, to show that it is
    // not touched.
    const QString earlier = folder.dailyCopy(QDate(2026, 1, 1));
    SqliteBackup::copyFile(source, earlier);
    // Taken before the child starts, as the state both files must still have after the kill.
    const QByteArray sourceBytes = bytesOf(source);
    const QByteArray earlierBytes = bytesOf(earlier);

    const QString target = folder.dailyCopy(QDate(2026, 1, 2));
    QProcess child;
    // BACKUP_CHILD is the path of a separate program: only a process of its own can be killed in
    // the middle of a copy while the test lives on.
    child.start(QStringLiteral(BACKUP_CHILD), {source, target});
    QVERIFY(child.waitForStarted());
    // Wait until a good part is copied, then kill it without warning.
    QByteArray output;
    // Counts the lines the child prints and goes on after 100 of them, well short of the 600 or so
    // pages. The loop also ends if the child exits, which the next check reports.
    while (output.count('\n') < 100 && child.state() == QProcess::Running) {
        child.waitForReadyRead(5000);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(child.state() == QProcess::Running, "the backup ended before it could be killed");
    // Must be read before the kill, since QProcess gives 0 once the process has ended. The number
    // is needed for the part's name below.
    const qint64 childId = child.processId();
    // On Unix this sends SIGKILL, which the child cannot catch, so it has no chance to tidy up
    // after itself.
    child.kill();
    QVERIFY(child.waitForFinished());

    QCOMPARE(bytesOf(source), sourceBytes);
    QCOMPARE(bytesOf(earlier), earlierBytes);
    // The target's name never appeared, and the unfinished part does not count among the daily
    // copies.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(folder.dailyCopies(), QStringList{earlier});
    QCOMPARE(SqliteBackup::integrityProblem(source), QString());

    // The killed copy's part carries this computer and the child's process; the next backup
    // clears it away.
    const QString childPart = target + QStringLiteral(".%1-%2.part").arg(SqliteBackup::computerName()).arg(childId);
    QVERIFY(QFile::exists(childPart));
    // The part is only moments old, yet it goes at once because the process in its name no longer
    // runs.
    folder.removeLeftovers();
    QVERIFY(!QFile::exists(childPart));
    SqliteBackup::copyFile(source, target);
    QCOMPARE(SqliteBackup::integrityProblem(target), QString());
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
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
    // Every kind starts from the same sound database, which the branches below then damage,
    // replace or remove.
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
        // Repeated 300 times, so that the file is longer than a database header and is refused for
        // its content, not for being short.
        writeBytes(path, QByteArray("车号,自编号\n鲁A12345,1\n").repeated(300));
    } else if (kind == "empty") {
        writeBytes(path, {});
    } else if (kind == "missing") {
        QFile::remove(path);
    }
    const QString problem = SqliteBackup::integrityProblem(path);
    // An empty text means sound; anything else describes the problem.
    QCOMPARE(problem.isEmpty(), sound);
    QCOMPARE(QFile::exists(path), kind != "missing");  // the check never creates a file
}

void SqliteBackupTest::stoppedCheckEndsAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.vhx");
    makeDatabase(path, {"甲"}, 6000);  // some 24 MB
    SqliteBackup::Job job;
    // Stopped before the check begins, so it must throw without reading through the 24 MB.
    job.stop();
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(SqliteBackup::Cancelled, SqliteBackup::integrityProblem(path, &job));
    // Stopped from another thread while the engine is inside the check.
    SqliteBackup::Job running;
    // The thread refers to the job above by reference, so it has to be joined before the job goes
    // out of scope.
    std::thread stopper([&running] {
        QThread::msleep(30);
        running.stop();
    });
    bool cancelled = false;
    try {
        SqliteBackup::integrityProblem(path, &running);
    } catch (const SqliteBackup::Cancelled&) {
        cancelled = true;
    }
    // Joined before any check, because a failing QVERIFY returns from the function, and destroying
    // a thread that is still joinable ends the whole program.
    stopper.join();
    // The check may finish before the stop arrives after 30 ms; then nothing is thrown, which is
    // accepted as long as it was quick.
    QVERIFY(cancelled || clock.elapsed() < 2000);
    // The clock has been running since the first check, so both together must stay below two
    // seconds.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void SqliteBackupTest::restoreReplacesContentOrNothing()
{
    QTemporaryDir dir;
    const QString live = dir.filePath("data.vhx");
    const QString copy = dir.filePath("copy.vhx");
    makeDatabase(live, {"甲", "乙"});
    SqliteBackup::copyFile(live, copy);
    Db open(live);
    // Makes the live file differ from its copy, so the restore has something to bring back.
    open.exec(QStringLiteral("delete from t where name = '乙'"));
    QCOMPARE(open.names(), QStringList{"甲"});
    QCOMPARE(SqliteBackup::fileOf(open.db), QFileInfo(live).absoluteFilePath());

    // The program's own connection stays open, idle, while the file is restored beside it.
    SqliteBackup::restoreFile(copy, live);
    // The connection was never reopened, so the content must have been written into the same file.
    // On Unix a new file moved over the name would leave it reading the old one.
    QCOMPARE(open.names(), (QStringList{"甲", "乙"}));

    const QString foreign = dir.filePath("foreign.vhx");
    writeBytes(foreign, QByteArray(4096, 'z'));
    QVERIFY_THROWS_EXCEPTION(AppError, SqliteBackup::restoreFile(foreign, live));
    // Still both rows: a refused restore must not have emptied or partly overwritten the live
    // file.
    QCOMPARE(open.names(), (QStringList{"甲", "乙"}));
    QCOMPARE(SqliteBackup::integrityProblem(live), QString());

    // Stopped half-way, the old content stays whole.
    makeDatabase(copy + "2", {"丙"}, 600);
    SqliteBackup::Job job;
    // Stops at the first report that shows something copied. The 600 filler rows leave more to do
    // at that point, so the restore is broken off with its work begun.
    job.onProgress = [&job](qint64 done, qint64) {
        if (done > 0)
            job.stop();
    };
    QVERIFY_THROWS_EXCEPTION(SqliteBackup::Cancelled, SqliteBackup::restoreFile(copy + "2", live, &job));
    QCOMPARE(open.names(), (QStringList{"甲", "乙"}));
    QCOMPARE(SqliteBackup::integrityProblem(live), QString());
}

void SqliteBackupTest::restoreUnderAnotherProgramsLockEnds()
{
    QTemporaryDir dir;
    const QString live = dir.filePath("data.vhx");
    const QString copy = dir.filePath("copy.vhx");
    makeDatabase(live, {"甲"});
    makeDatabase(copy, {"乙"});
    Db other(live);
    // BEGIN IMMEDIATE takes the write lock at once, not at the first change, so the restore is
    // sure to meet it.
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    other.exec(QStringLiteral("insert into t values ('丙', null)"));
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        SqliteBackup::restoreFile(copy, live);
    } catch (const AppError& e) {
        error = e.text();
    }
    QVERIFY2(error.contains(QStringLiteral("正被另一个程序使用")), qPrintable(error));
    // The wait for the lock has to be bounded: lockWaitMs, with ten seconds to spare for a slow
    // machine.
    QVERIFY2(clock.elapsed() < SqliteBackup::lockWaitMs + 10000, qPrintable(QString::number(clock.elapsed())));
    other.exec(QStringLiteral("ROLLBACK"));
    // After the rollback only the first row is left: neither the uncommitted one nor anything from
    // the copy got in.
    QCOMPARE(other.names(), QStringList{"甲"});
}

// A program in the middle of a change holds the file's write lock: seen within the glance given,
// without waiting for the lock and without changing the file.
void SqliteBackupTest::anotherProgramsWriteLockSeenAtOnce()
{
    QTemporaryDir dir;
    const QString live = dir.filePath("data.vhx");
    makeDatabase(live, {"甲"});
    QVERIFY(!SqliteBackup::writeLockHeld(live, 500));
    const QByteArray before = bytesOf(live);
    {
        const RegisterHolder writer(live, RegisterHolder::Hold::Writing);
        // Without the lock really held, the checks that follow would say nothing.
        QVERIFY(writer.holding());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(SqliteBackup::writeLockHeld(live, 500));
        // Six times the glance of 500, enough for a busy machine and still far from waiting until
        // the lock is released, which here would never happen.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
    // The holder went with its block, and the lock with it.
    QVERIFY(!SqliteBackup::writeLockHeld(live, 500));
    QCOMPARE(bytesOf(live), before);
    // A file that does not exist is answered with no and not with an error.
    QVERIFY(!SqliteBackup::writeLockHeld(dir.filePath("missing.vhx"), 500));
}

// Two replacements within one second keep the register aside under one moment's name: the second
// copy takes the next free name, and the first stays as it was, under the name its message gave.
void SqliteBackupTest::keptCopiesOfOneMomentKeepEachOther()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("data.vhx");
    const QString second = dir.filePath("other.vhx");
    makeDatabase(first, {"甲"});
    makeDatabase(second, {"乙"});
    const BackupFolder folder(first, QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString moment = folder.momentCopy(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));

    QCOMPARE(KeptName::firstFree(moment), moment);
    // keepCopy() returns the name it really used, here the one asked for, because it was free.
    QCOMPARE(SqliteBackup::keepCopy(first, moment), moment);
    const QString next = QDir(folder.path()).filePath(QStringLiteral("data-2026-03-01-093015-2.vhx"));
    QCOMPARE(KeptName::firstFree(moment), next);
    // Asked again for the moment's name, now taken, it moves on to the suffix -2 and returns that.
    QCOMPARE(SqliteBackup::keepCopy(second, moment), next);
    QCOMPARE(Db(moment).names(), QStringList{"甲"});
    QCOMPARE(Db(next).names(), QStringList{"乙"});

    // A name another copy takes between the question and the copy is passed by as well.
    const QString third = QDir(folder.path()).filePath(QStringLiteral("data-2026-03-01-093015-3.vhx"));
    // The name is free when asked for and is taken just below, before the copy is made.
    const QString asked = KeptName::firstFree(moment);
    QCOMPARE(asked, third);
    writeBytes(third, "another program's copy");
    // The number is added to the name that was asked for, so -3 becomes -3-2; counting does not go
    // on from the moment's own name to -4.
    QCOMPARE(SqliteBackup::keepCopy(first, asked), QDir(folder.path()).filePath(QStringLiteral("data-2026-03-01-093015-3-2.vhx")));
    QCOMPARE(bytesOf(third), QByteArray("another program's copy"));
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

void SqliteBackupTest::keepNewestDailyCopies_data()
{
    // Copies by their days from today; which of them pruning to 30 keeps.
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QList<int>>("kept");
    QList<int> lastMonths, newest30, yearAhead;
    // From -34 to 0 is 35 days and from -29 to 0 is 30, so pruning to 30 drops the five oldest.
    for (int day = -34; day <= 0; ++day)
        lastMonths << day;
    for (int day = -29; day <= 0; ++day)
        newest30 << day;
    for (int day = 365 - 34; day <= 365; ++day)
        yearAhead << day;
    QTest::newRow("35 days up to today") << lastMonths << newest30;
    // The clock set back a year: the copies made before are dated ahead of today.
    QTest::newRow("clock set back a year") << (yearAhead + QList<int>{0}) << (yearAhead + QList<int>{0});
    // Copies dated after today do not use up the 30 places: 3 + 30 = 33 stay.
    QTest::newRow("a few ahead and 35 up to today") << (QList<int>{1, 2, 3} + lastMonths) << (QList<int>{1, 2, 3} + newest30);
    // Age alone removes nothing: the copy from 400 days ago stays because there are fewer than 30.
    QTest::newRow("fewer than 30") << QList<int>{-400, -3, 0} << QList<int>{-400, -3, 0};
}

void SqliteBackupTest::keepNewestDailyCopies()
{
    QFETCH(QList<int>, days);
    QFETCH(QList<int>, kept);
    QTemporaryDir dir;
    const BackupFolder folder(dir.filePath("data.vhx"), QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    // A fixed day is handed to keepNewest(), so the result does not depend on when the test runs.
    const QDate today(2026, 3, 1);
    for (int day : days)
        writeBytes(folder.dailyCopy(today.addDays(day)), "copy");
    // Not daily copies: kept whatever their names say.
    const QStringList others = {QDir(folder.path()).filePath("data-2020-01-01-120000.vhx"),
                                QDir(folder.path()).filePath("data-2019-13-45.vhx"), QDir(folder.path()).filePath("notes.txt")};
    for (const QString& other : others)
        writeBytes(other, "other");
    folder.keepNewest(30, today);
    // dailyCopies() lists the newest first, so the expected days are put in that order too.
    std::sort(kept.begin(), kept.end(), std::greater<int>());
    QStringList expected;
    for (int day : kept)
        expected << folder.dailyCopy(today.addDays(day));
    QCOMPARE(folder.dailyCopies(), expected);
    for (const QString& other : others)
        QVERIFY(QFile::exists(other));
}

void SqliteBackupTest::leftoverPartsRemoved_data()
{
    QTest::addColumn<QString>("computer");
    QTest::addColumn<qint64>("process");
    QTest::addColumn<int>("minutesOld");
    QTest::addColumn<bool>("removed");
    const QString here = SqliteBackup::computerName();
    const qint64 gone = 0x3ffffff0;  // beyond any process number the system hands out
    QTest::newRow("this computer, process gone") << here << gone << 0 << true;
    QTest::newRow("this computer, this process") << here << QCoreApplication::applicationPid() << 0 << false;
    // Even a process that is running does not protect a part nobody has written to for two hours,
    // as its number may have been given out again.
    QTest::newRow("this computer, this process, old") << here << QCoreApplication::applicationPid() << 120 << true;
    // A process on another computer cannot be looked up, so the age of the part decides: one
    // minute is kept, ninety are not.
    QTest::newRow("another computer, being written") << "OTHER_PC" << gone << 1 << false;
    QTest::newRow("another computer, an hour still") << "OTHER_PC" << gone << 90 << true;
    QTest::newRow("no computer in the name, fresh") << "" << qint64(0) << 0 << false;
    QTest::newRow("no computer in the name, old") << "" << qint64(0) << 90 << true;
}

void SqliteBackupTest::leftoverPartsRemoved()
{
    QFETCH(QString, computer);
    QFETCH(qint64, process);
    QFETCH(int, minutesOld);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const BackupFolder folder(dir.filePath("data.vhx"), QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString copy = folder.dailyCopy(QDate(2026, 3, 1));
    // A part whose name carries neither computer nor process ends in plain .part, and again only
    // its age can be judged.
    const QString part = computer.isEmpty() ? copy + ".part" : copy + QStringLiteral(".%1-%2.part").arg(computer).arg(process);
    writeBytes(part, "partly written");
    writeBytes(copy, "a whole copy");
    QFile file(part);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set after the content is written, since writing would renew the time. 90 minutes become 5400
    // seconds before now.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesOld), QFileDevice::FileModificationTime));
    file.close();
    folder.removeLeftovers();
    QCOMPARE(QFile::exists(part), !removed);
    QVERIFY(QFile::exists(copy));
}

namespace {

// The layout files are read into: two tables and an index.
const QStringList kLayout = {
    QStringLiteral("CREATE TABLE 车辆 (车号 TEXT COLLATE NOCASE, 报停 BOOLEAN NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE 买费 (车号 TEXT COLLATE NOCASE, 金额 REAL)"),
    QStringLiteral("CREATE INDEX 买费_车号 ON 买费 (车号)"),
};

// The catalogue of a database: type, name and statement of every object.
QStringList catalogueOf(Db& d)
{
    QStringList out;
    // Sorted by name, so two databases compare equal whatever order their objects were created in.
    QSqlQuery query(QStringLiteral("select type, name, sql from sqlite_master order by name"), d.db);
    while (query.next())
        out << query.value(0).toString() + ' ' + query.value(1).toString() + ' ' + query.value(2).toString();
    return out;
}

} // namespace

void SqliteBackupTest::foreignFileReadIntoLayout_data()
{
    QTest::addColumn<QStringList>("craft");     // statements after the rows are in
    QTest::addColumn<QString>("refusal");       // empty: read; else a part of the reason
    QTest::addColumn<QStringList>("leftOut");
    const QStringList none;
    QTest::newRow("the layout itself") << none << QString() << none;
    // If the trigger came along, the payment inserted at the end would empty the vehicle table.
    QTest::newRow("trigger deleting the register")
        << QStringList{"CREATE TRIGGER wipe AFTER INSERT ON 买费 BEGIN DELETE FROM 车辆; END"} << QString() << none;
    // RAISE(IGNORE) skips the insert without an error, so only counting the payments afterwards
    // would show that the trigger had been copied.
    QTest::newRow("trigger dropping every payment")
        << QStringList{"CREATE TRIGGER drop_it BEFORE INSERT ON 买费 BEGIN SELECT RAISE(IGNORE); END"} << QString() << none;
    // The extra column is not copied, and the caller learns of it by table and column name.
    QTest::newRow("extra NOT NULL column")
        << QStringList{"ALTER TABLE 买费 ADD COLUMN 备用 TEXT NOT NULL DEFAULT 'x'"} << QString() << QStringList{"买费.备用"};
    // The amounts are negated so that 100 goes in as -100 and meets the crafted check. Carried
    // over, that check would refuse the 350 inserted at the end.
    QTest::newRow("check refusing every amount")
        << QStringList{"ALTER TABLE 买费 RENAME TO old", "CREATE TABLE 买费 (车号 TEXT, 金额 REAL CHECK (金额 < 0))",
                       "INSERT INTO 买费 (车号, 金额) SELECT 车号, -金额 FROM old", "DROP TABLE old"}
        << QString() << none;
    // The view gives the same rows as the table did, so reading from it would work; it is refused
    // for what it is.
    QTest::newRow("view in place of a table")
        << QStringList{"ALTER TABLE 车辆 RENAME TO hidden", "CREATE VIEW 车辆 AS SELECT * FROM hidden"} << "“车辆”不是存放数据的表"
        << none;
    QTest::newRow("virtual table in place of a table")
        << QStringList{"DROP TABLE 车辆", "CREATE VIRTUAL TABLE 车辆 USING fts4(车号, 报停)"} << "“车辆”不是存放数据的表" << none;
    QTest::newRow("column missing")
        << QStringList{"ALTER TABLE 买费 DROP COLUMN 金额"} << "缺少列“买费.金额”" << none;
    QTest::newRow("table missing") << QStringList{"DROP TABLE 买费"} << "缺少表“买费”" << none;
    QTest::newRow("another program's database")
        << QStringList{"DROP TABLE 买费", "DROP TABLE 车辆", "CREATE TABLE notes (text TEXT)"} << "不是本程序的数据文件" << none;
    // Puts 68157440 bytes into one vehicle number, that of the row with 报停 = 1.
    QTest::newRow("value past the longest") << QStringList{"UPDATE 车辆 SET 车号 = zeroblob(65 * 1024 * 1024) WHERE 报停 = 1"}
                                             << "超长" << none;
}

void SqliteBackupTest::foreignFileReadIntoLayout()
{
    QFETCH(QStringList, craft);
    QFETCH(QString, refusal);
    QFETCH(QStringList, leftOut);
    QTemporaryDir dir;
    const QString foreign = dir.filePath("foreign.vhx");
    {
        Db d(foreign);
        for (const QString& statement : kLayout)
            d.exec(statement);
        d.exec(QStringLiteral("insert into 车辆 (车号, 报停) values ('鲁A1', 0), ('鲁A2', 1)"));
        d.exec(QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A1', 100)"));
        // Run after the rows are in, so that crafted triggers do not act on the test's own
        // inserts.
        for (const QString& statement : craft)
            d.exec(statement);
    }
    const QByteArray before = bytesOf(foreign);
    const QString target = dir.filePath("clean.vhx");

    QString error;
    SqliteBackup::TableCopy copied;
    try {
        copied = SqliteBackup::copyTables(foreign, target, kLayout);
    } catch (const AppError& e) {
        error = e.text();
    }
    // The foreign file must be left byte for byte as it was, whether it is read or refused.
    QCOMPARE(bytesOf(foreign), before);
    if (!refusal.isEmpty()) {
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QVERIFY(!QFile::exists(target));
        // A refused file has no result, so the checks below apply only to files that were read.
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(copied.leftOut, leftOut);

    Db clean(target);
    // A fresh database made from the layout alone serves as the model. Comparing whole catalogues
    // catches any trigger, check, view or column that came over from the foreign file.
    Db layout(dir.filePath("layout.vhx"));
    for (const QString& statement : kLayout)
        layout.exec(statement);
    QCOMPARE(catalogueOf(clean), catalogueOf(layout));
    QSqlQuery rows(QStringLiteral("select group_concat(车号 || ':' || 报停) from 车辆"), clean.db);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), QStringLiteral("鲁A1:0,鲁A2:1"));
    // A payment after the restore: stored, and the register whole.
    clean.exec(QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A2', 350)"));
    QSqlQuery after(QStringLiteral("select (select count(*) from 车辆), (select count(*) from 买费)"), clean.db);
    QVERIFY(after.next());
    // Two vehicles and two payments: the copied 100 and the new 350 are both there, and the insert
    // set nothing else off.
    QCOMPARE(after.value(0).toInt(), 2);
    QCOMPARE(after.value(1).toInt(), 2);
}

// Runs with a QCoreApplication and needs no display; Qt wants such an application object before it
// loads SQL driver plugins.
QTEST_GUILESS_MAIN(SqliteBackupTest)
#include "tst_sqlitebackup.moc"
