// Times the import of a large old installation (10,000 vehicles, 1,000,000 fees) against the
// sqlite3 command line doing the same copy with ATTACH and INSERT ... SELECT in one run.
// Goal: the import takes at most twice the command line's time.
#include "demodata.h"
#include "sql.h"
#include "upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void makeDataFile(const QString& folder, const DemoData::Size& size)
{
    QDir().mkpath(folder);
    DemoData::createFile(Upgrade::dataFileIn(folder), size);
}

// The same import as one script: the old file has the new layout, so "by position" is SELECT *.
QString commandLineScript(const QString& oldFile)
{
    QString script = QStringLiteral("ATTACH '%1' AS old;\nBEGIN;\n").arg(oldFile);
    for (const Upgrade::Step& step : Upgrade::plan()) {
        if (step.emptyFirst)
            script += QStringLiteral("DELETE FROM main.%1;\n").arg(step.table);
        if (step.fields.isEmpty()) {
            script += QStringLiteral("INSERT INTO main.%1 SELECT * FROM old.%1;\n").arg(step.table);
        } else {
            const QString fields = step.fields.join(QLatin1Char(','));
            script += QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1;\n").arg(step.table, fields);
        }
    }
    return script + QStringLiteral("COMMIT;\n");
}

double timeCommandLine(const QString& newFile, const QString& script)
{
    QProcess sqlite;
    QElapsedTimer timer;
    timer.start();
    sqlite.start(QStringLiteral("sqlite3"), {newFile});
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
    return seconds;
}

qint64 rowsIn(const QString& file, const QString& table)
{
    const QString name = QStringLiteral("bench-count");
    qint64 rows = 0;
    {
        rows = Sql::scalar(Sql::openExisting(file, name, true), QStringLiteral("select count(*) from ") + table).toLongLong();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString oldFolder = dir.filePath(QStringLiteral("old"));
    const QString sample = dir.filePath(QStringLiteral("sample"));
    std::printf("making the old file (10,000 vehicles, 1,000,000 fees)...\n");
    makeDataFile(oldFolder, {10000, 1000000, true});
    makeDataFile(sample, {});

    const QString ours = dir.filePath(QStringLiteral("ours"));
    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    for (const QString& folder : {ours, theirs}) {
        QDir().mkpath(folder);
        QFile::copy(Upgrade::dataFileIn(sample), Upgrade::dataFileIn(folder));
    }

    QElapsedTimer timer;
    timer.start();
    if (Upgrade::run(oldFolder, ours) != Upgrade::Result::Done)
        qFatal("the import did not run");
    const double upgrader = timer.nsecsElapsed() / 1e9;
    const double commandLine = timeCommandLine(Upgrade::dataFileIn(theirs), commandLineScript(Upgrade::dataFileIn(oldFolder)));

    for (const Upgrade::Step& step : Upgrade::plan()) {
        const qint64 a = rowsIn(Upgrade::dataFileIn(ours), step.table);
        const qint64 b = rowsIn(Upgrade::dataFileIn(theirs), step.table);
        if (a != b)
            qFatal("%s: %lld rows imported, %lld by the command line", qPrintable(step.table), a, b);
    }
    const double ratio = upgrader / commandLine;
    std::printf("upgrader     %.2f s\nsqlite3 CLI  %.2f s\nratio        %.2f (goal: at most 2.00) %s\n", upgrader,
                commandLine, ratio, ratio <= 2.0 ? "met" : "MISSED");
    return 0;
}
