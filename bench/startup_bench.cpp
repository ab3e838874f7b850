// SPDX-License-Identifier: GPL-2.0-or-later
// The program's start as a user meets it, from the process start to every plate listed in the
// main window (taxi_session), with N taxis against 36 taxis, each with the same number of fee rows
// per taxi, alternately. Goal: the large register's start within 1.3 times the small one's. The
// time until the list has first been drawn with every plate is shown beside it.
//   startup_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
#include "benchdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A working folder whose data.vhx is the benchmark file.
QString installation(const QString& root, const QString& dataFile)
{
    const QString folder = QDir(root).filePath(QFileInfo(dataFile).completeBaseName());
    QDir().mkpath(folder);
    QFile::link(QFileInfo(dataFile).absoluteFilePath(), QDir(folder).filePath(QStringLiteral("data.vhx")));
    return folder;
}

struct Start {
    double listed;
    double painted;
};

Start startToListed(const QString& session, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    process.start(session, {QStringLiteral("--settings"), QDir(folder).filePath(QStringLiteral("settings.ini"))});
    QByteArray out;
    while (!out.contains("listed") && process.waitForReadyRead(-1))
        out += process.readAllStandardOutput();
    const double listed = timer.nsecsElapsed() / 1e6;
    while (!out.contains("painted") && process.waitForReadyRead(-1))
        out += process.readAllStandardOutput();
    const double painted = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(-1);
    if (!out.contains("painted"))
        qFatal("taxi_session: %s", process.readAllStandardError().constData());
    return {listed, painted};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchOptions options = parseBenchOptions(app, 7);
    const int smallVehicles = 36;
    const int smallFees = int(qint64(options.fees) * smallVehicles / std::max(1, options.vehicles));
    QTemporaryDir work(QDir(options.folder).filePath(QStringLiteral("startup-XXXXXX")));
    const QString large = installation(work.path(), benchDataFile(options.folder, options.vehicles, options.fees));
    const QString small = installation(work.path(), benchDataFile(options.folder, smallVehicles, smallFees));
    const QString session = QDir(app.applicationDirPath()).filePath(QStringLiteral("taxi_session"));

    startToListed(session, large); // the files in the system's cache, as after any earlier start
    startToListed(session, small);
    std::vector<double> largeMs, smallMs, largePainted, smallPainted;
    const auto run = [&](const QString& folder, std::vector<double>& listed, std::vector<double>& painted) {
        const Start start = startToListed(session, folder);
        listed.push_back(start.listed);
        painted.push_back(start.painted);
    };
    for (int r = 0; r < options.runs; ++r) {
        if (r % 2 == 0) {
            run(large, largeMs, largePainted);
            run(small, smallMs, smallPainted);
        } else {
            run(small, smallMs, smallPainted);
            run(large, largeMs, largePainted);
        }
    }
    std::printf("start to every plate listed | to the list first drawn, %d runs, median [min-max] in ms\n", options.runs);
    std::printf("%6d taxis, %8d fees   %s | %s\n", options.vehicles, options.fees, qPrintable(spread(largeMs)),
                qPrintable(spread(largePainted)));
    std::printf("%6d taxis, %8d fees   %s | %s\n", smallVehicles, smallFees, qPrintable(spread(smallMs)),
                qPrintable(spread(smallPainted)));
    const double ratio = median(largeMs) / median(smallMs);
    std::printf("ratio %.2f (goal: at most 1.30) %s | drawn %.2f\n", ratio, ratio <= 1.3 ? "met" : "MISSED",
                median(largePainted) / median(smallPainted));
    return 0;
}
