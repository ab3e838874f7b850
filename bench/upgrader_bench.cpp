// SPDX-License-Identifier: GPL-2.0-or-later
// Times the whole upgrader as a user meets it (upgrader_session: start, window, the question with
// the counts, progress, closing message) against two scripts of the sqlite3 command line, all
// three as processes, each run into a fresh copy of a new installation, the order rotated run by
// run:
// - the same method: the upgrader's own work in one transaction, with its cache sizes (2 MB for
//   the new file and for the old one): the register's triggers dropped, the secondary indexes of
//   the copied tables dropped, the same copies by INSERT ... SELECT from the attached old file,
//   the same indexes built again from all their rows, the triggers made again, one entry in the
//   record. Goal: the upgrader at most 1.1 times this.
// - row by row: the same copies into the indexed tables (triggers dropped as above), with the
//   program's usual 64 MB page cache for the new file, its best for large files. It shows what the
//   method gains, not how well the program does it.
// - the upgrader's start: the same session with an old folder that holds no data file (the program
//   started, its window shown, the folders typed, the message answered), printed beside the upgrader
//   less that start, since a window's start is work the command line does not do.
// Both scripts run before the upgrader's connection is warm in the same way: every side starts its
// own process and reads the old file through the operating system's cache, warmed once before the
// first run. The old file is a benchmark data file of N taxis and M fees. Peak memory goal: 100 MB.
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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What the scripts need of a new installation's file: its triggers (name and statement) and the
// statements of the copied tables' secondary indexes, in the order the upgrader builds them.
struct NewLayout {
    QStringList triggerNames;
    QStringList triggerStatements;
    QStringList indexNames;
    QStringList indexStatements;
};

NewLayout layoutOf(const QString& file)
{
    const QString name = QStringLiteral("bench-layout");
    NewLayout layout;
    {
        const QSqlDatabase db = Sql::openExisting(file, name, true);
        QSqlQuery triggers = Sql::exec(db, QStringLiteral("select name, sql from sqlite_master where type = 'trigger'"));
        while (triggers.next()) {
            layout.triggerNames << triggers.value(0).toString();
            layout.triggerStatements << triggers.value(1).toString();
        }
        for (const Upgrade::Step& step : Upgrade::plan()) {
            QSqlQuery indexes = Sql::exec(db, QStringLiteral("select name, sql from main.sqlite_master where type = 'index' "
                                                             "and tbl_name = ? and sql is not null"),
                                          {step.table});
            while (indexes.next()) {
                layout.indexNames << indexes.value(0).toString();
                layout.indexStatements << indexes.value(1).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return layout;
}

enum class Method { SameAsUpgrader, RowByRow };

// The import as one script: the old file has the new layout, so "by position" is SELECT *.
QString commandLineScript(const QString& oldFile, const NewLayout& layout, Method method)
{
    const bool same = method == Method::SameAsUpgrader;
    QString script = QStringLiteral("PRAGMA main.cache_size = %1;\nATTACH '%2' AS old;\nPRAGMA old.cache_size = -2048;\nBEGIN;\n")
                         .arg(same ? QStringLiteral("-2048") : QStringLiteral("-65536"),
                              QString(Sql::fileUri(oldFile, true)).replace(QLatin1Char('\''), QStringLiteral("''")));
    for (const QString& trigger : layout.triggerNames)
        script += QStringLiteral("DROP TRIGGER main.%1;\n").arg(quoted(trigger));
    if (same)
        for (const QString& index : layout.indexNames)
            script += QStringLiteral("DROP INDEX main.%1;\n").arg(quoted(index));
    for (const Upgrade::Step& step : Upgrade::plan()) {
        if (step.emptyFirst)
            script += QStringLiteral("DELETE FROM main.%1;\n").arg(quoted(step.table));
        if (step.table == u"买费")
            script += QStringLiteral("DELETE FROM main.缴费经手;\n");
        if (step.fields.isEmpty()) {
            script += QStringLiteral("INSERT INTO main.%1 SELECT * FROM old.%1;\n").arg(quoted(step.table));
        } else {
            QStringList fields;
            for (const QString& field : step.fields)
                fields << quoted(field);
            script += QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM old.%1;\n").arg(quoted(step.table), fields.join(QLatin1Char(',')));
        }
    }
    if (same)
        for (const QString& index : layout.indexStatements)
            script += index + QStringLiteral(";\n");
    for (const QString& trigger : layout.triggerStatements)
        script += trigger + QStringLiteral(";\n");
    script += QStringLiteral("INSERT INTO main.操作记录 (时间, 操作员, 电脑, 表名, 动作, 新值) VALUES "
                             "(datetime('now', 'localtime'), '', '', '车辆', '升级导入', '导入老版本数据');\n");
    return script + QStringLiteral("COMMIT;\n");
}

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// `failing`: the program is meant to end with a refusal (exit code 1).
QByteArray runProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {}, bool failing = false)
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != (failing ? 1 : 0))
        qFatal("%s failed: %s %s", qPrintable(program), process.readAllStandardOutput().constData(),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

qint64 rowsIn(const QString& file, const QString& table)
{
    const QString name = QStringLiteral("bench-count");
    qint64 rows = 0;
    {
        rows = Sql::scalar(Sql::openExisting(file, name, true), QStringLiteral("select count(*) from ") + quoted(table)).toLongLong();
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

// The old file read once, so that the first side does not pay for reading it from the disk.
void warm(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    while (!in.read(1 << 20).isEmpty()) {
    }
}

struct Side {
    const char* name;
    std::function<void(const QString& folder)> run;
    std::vector<double> ms, cpuMs;
    QString folder;
};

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
    const QString oldFile = QFileInfo(Upgrade::dataFileIn(oldFolder)).canonicalFilePath();
    QTemporaryDir work(QDir(options.folder).filePath(QStringLiteral("upgrade-XXXXXX")));
    const QString sample = work.filePath(QStringLiteral("sample"));
    QDir().mkpath(sample);
    DemoData::createFile(Upgrade::dataFileIn(sample), {});
    const NewLayout layout = layoutOf(Upgrade::dataFileIn(sample));
    const QString session = QDir(app.applicationDirPath()).filePath(QStringLiteral("upgrader_session"));
    const QByteArray sameScript = commandLineScript(oldFile, layout, Method::SameAsUpgrader).toUtf8();
    const QByteArray rowScript = commandLineScript(oldFile, layout, Method::RowByRow).toUtf8();

    std::vector<double> peakMb;
    const QRegularExpression peak(QStringLiteral("peak (\\d+) kB"));
    std::vector<Side> sides;
    sides.push_back({"upgrader", [&](const QString& folder) {
                         const QByteArray out = runProcess(session, {oldFolder, folder});
                         peakMb.push_back(peak.match(QString::fromUtf8(out)).captured(1).toDouble() / 1024);
                     }});
    sides.push_back({"CLI, same method", [&](const QString& folder) {
                         runProcess(QStringLiteral("sqlite3"), {Upgrade::dataFileIn(folder)}, sameScript);
                     }});
    sides.push_back({"CLI, row by row", [&](const QString& folder) {
                         runProcess(QStringLiteral("sqlite3"), {Upgrade::dataFileIn(folder)}, rowScript);
                     }});
    const QString noOldData = work.filePath(QStringLiteral("no-old-data"));
    QDir().mkpath(noOldData);
    sides.push_back({"upgrader's start", [&](const QString& folder) { runProcess(session, {noOldData, folder}, {}, true); }});
    warm(oldFile);
    for (int r = 0; r < options.runs; ++r) {
        for (size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[(size_t(r) + i) % sides.size()];
            side.folder = freshInstallation(sample, work.filePath(QString::fromUtf8(side.name).remove(QRegularExpression("\\W"))));
            const double cpuBefore = childCpuMs();
            side.ms.push_back(millisecondsOf([&] { side.run(side.folder); }));
            side.cpuMs.push_back(childCpuMs() - cpuBefore);
        }
        if (r == 0) {
            QStringList tables{QStringLiteral("缴费经手"), QStringLiteral("操作记录")};
            for (const Upgrade::Step& step : Upgrade::plan())
                tables << step.table;
            for (const QString& table : tables) {
                const qint64 ours = rowsIn(Upgrade::dataFileIn(sides[0].folder), table);
                for (size_t i = 1; i < 3; ++i) {
                    const qint64 theirs = rowsIn(Upgrade::dataFileIn(sides[i].folder), table);
                    if (ours != theirs)
                        qFatal("%s: %lld rows by the upgrader, %lld by the %s", qPrintable(table), ours, theirs, sides[i].name);
                }
            }
        }
    }
    std::printf("%d taxis, %d fees, %d runs, median [min-max]; processor time of the process\n", options.vehicles,
                options.fees, options.runs);
    for (const Side& side : sides)
        std::printf("%-18s %s ms, processor %s ms\n", side.name, qPrintable(spread(side.ms)), qPrintable(spread(side.cpuMs)));
    std::printf("upgrader peak      %s MB (goal: at most 100)\n", qPrintable(spread(peakMb)));
    const double same = median(sides[0].ms) / median(sides[1].ms);
    const double rows = median(sides[0].ms) / median(sides[2].ms);
    std::printf("ratio to the same method  %.2f (goal: at most 1.10) %s; processor %.2f\n", same,
                same <= 1.1 ? "met" : "MISSED", median(sides[0].cpuMs) / median(sides[1].cpuMs));
    std::printf("ratio to row by row       %.2f (what the method gains)\n", rows);
    const double started = median(sides[0].ms) - median(sides[3].ms);
    std::printf("upgrader less its start   %.1f ms; ratio to the same method %.2f, processor %.2f\n", started,
                started / median(sides[1].ms), (median(sides[0].cpuMs) - median(sides[3].cpuMs)) / median(sides[1].cpuMs));
    return 0;
}
