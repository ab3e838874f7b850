// SPDX-License-Identifier: GPL-2.0-or-later
#include "benchdata.h"

#include "demodata.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

// Supplies the benchmarks with demo data, common options and timing figures. A data file's name
// carries its taxis, fee rows and months, so each size has its own file, and one that exists is
// returned without being opened. A new file is filled under a temporary name, after any leftover
// of that name is removed, and gets its final name last. Timings from millisecondsOf() are
// collected by the caller and condensed by median() and spread(), which both need at least one
// value.
QString benchDataFile(const QString& folder, int vehicles, int fees)
{
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(QStringLiteral("data-%1-%2-m%3.vhx").arg(vehicles).arg(fees).arg(kBenchSpreadMonths));
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    // Made under another name first, so an interrupted run leaves no half-filled file behind.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    DemoData::createFile(partial, {vehicles, fees, true, kBenchSpreadMonths});
    QFile::rename(partial, path);
    std::printf("generated %s in %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
    return path;
}

BenchOptions parseBenchOptions(const QCoreApplication& app, int defaultRuns)
{
    QCommandLineParser parser;
    const QCommandLineOption vehicles("vehicles", "taxis", "N", "10000");
    const QCommandLineOption fees("fees", "fee rows", "M", "1000000");
    const QCommandLineOption runs("runs", "runs of each", "R", QString::number(defaultRuns));
    const QCommandLineOption folder("folder", "data folder", "DIR", QDir(app.applicationDirPath()).filePath("../taxi-bench"));
    parser.addHelpOption();
    parser.addOptions({vehicles, fees, runs, folder});
    // Ends the program itself after --help or an unknown option, so the values below are read only
    // from a valid command line.
    parser.process(app);
    return {parser.value(vehicles).toInt(), parser.value(fees).toInt(), parser.value(runs).toInt(), parser.value(folder)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorting the by-value copy leaves the caller's order alone. 3, 1, 2 gives 2; the even count
    // 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString spread(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 [%2-%3]").arg(median(values), 0, 'f', 1).arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
}

double millisecondsOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}
