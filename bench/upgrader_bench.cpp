// Times the whole upgrader as a user meets it (upgrader_session: start, window, progress, closing
// message) against the sqlite3 command line doing the same copy with ATTACH and INSERT ... SELECT
// into the same indexed new file, both as processes, alternating which goes first. The command
// line gets the program's usual page cache for the new file (64 MB, its best for large files; the
// upgrader itself works with 2 MB) and the upgrader's 2 MB for the old one. The old file is a benchmark data file
// of N taxis and M fees. Goal: at most 0.6 times the command line; peak memory at most 100 MB.
//   upgrader_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
#include "benchdata.h"
#include "demodata.h"
#include "sql.h"
#include "upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The same import as one script: the old file has the new layout, so "by position" is SELECT *.
QString commandLineScript(const QString& oldFile)
{
    QString script = QStringLiteral("PRAGMA cache_size = -65536;\nATTACH '%1' AS old;\nPRAGMA old.cache_size = -2048;\nBEGIN;\n")
                         .arg(oldFile);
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

QByteArray runProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s %s", qPrintable(program), process.readAllStandardOutput().constData(),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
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

// A new installation with the demonstration rows, afresh for every run.
QString freshInstallation(const QString& sample, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(Upgrade::dataFileIn(sample), Upgrade::dataFileIn(folder));
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchOptions options = parseBenchOptions(app, 7);
    // The old installation is a folder holding the benchmark file as its data.vhx.
    const QString oldFolder = QDir(options.folder).filePath(QStringLiteral("old-%1-%2").arg(options.vehicles).arg(options.fees));
    if (!QFileInfo::exists(Upgrade::dataFileIn(oldFolder))) {
        QDir().mkpath(oldFolder);
        QFile::link(QFileInfo(benchDataFile(options.folder, options.vehicles, options.fees)).absoluteFilePath(),
                    Upgrade::dataFileIn(oldFolder));
    }
    QTemporaryDir work(QDir(options.folder).filePath(QStringLiteral("upgrade-XXXXXX")));
    const QString sample = work.filePath(QStringLiteral("sample"));
    QDir().mkpath(sample);
    DemoData::createFile(Upgrade::dataFileIn(sample), {});
    const QString session = QDir(app.applicationDirPath()).filePath(QStringLiteral("upgrader_session"));
    const QByteArray script = commandLineScript(Upgrade::dataFileIn(oldFolder)).toUtf8();

    std::vector<double> upgraderMs, commandLineMs, peakMb;
    const QRegularExpression peak(QStringLiteral("peak (\\d+) kB"));
    for (int r = 0; r < options.runs; ++r) {
        const QString ours = freshInstallation(sample, work.filePath(QStringLiteral("ours")));
        const QString theirs = freshInstallation(sample, work.filePath(QStringLiteral("theirs")));
        const auto upgraderSide = [&] {
            QByteArray out;
            upgraderMs.push_back(millisecondsOf([&] { out = runProcess(session, {oldFolder, ours}); }));
            peakMb.push_back(peak.match(QString::fromUtf8(out)).captured(1).toDouble() / 1024);
        };
        const auto commandLineSide = [&] {
            commandLineMs.push_back(millisecondsOf(
                [&] { runProcess(QStringLiteral("sqlite3"), {Upgrade::dataFileIn(theirs)}, script); }));
        };
        if (r % 2 == 0) {
            upgraderSide();
            commandLineSide();
        } else {
            commandLineSide();
            upgraderSide();
        }
        if (r == 0) {
            for (const Upgrade::Step& step : Upgrade::plan()) {
                const qint64 a = rowsIn(Upgrade::dataFileIn(ours), step.table);
                const qint64 b = rowsIn(Upgrade::dataFileIn(theirs), step.table);
                if (a != b)
                    qFatal("%s: %lld rows imported, %lld by the command line", qPrintable(step.table), a, b);
            }
        }
    }
    const double ratio = median(upgraderMs) / median(commandLineMs);
    std::printf("%d taxis, %d fees, %d runs, median [min-max]\n", options.vehicles, options.fees, options.runs);
    std::printf("upgrader      %s ms, peak %s MB\n", qPrintable(spread(upgraderMs)), qPrintable(spread(peakMb)));
    std::printf("sqlite3 CLI   %s ms\n", qPrintable(spread(commandLineMs)));
    std::printf("ratio         %.2f (goal: at most 0.60) %s\n", ratio, ratio <= 0.6 ? "met" : "MISSED");
    return 0;
}
