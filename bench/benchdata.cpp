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

QString benchDataFile(const QString& folder, int vehicles, int fees)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("data-%1-%2.vhx").arg(vehicles).arg(fees));
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    // Made under another name first, so an interrupted run leaves no half-filled file behind.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    DemoData::createFile(partial, {vehicles, fees, true});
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
    const QCommandLineOption folder("folder", "data folder", "DIR", QDir::temp().filePath("taxi-bench"));
    parser.addHelpOption();
    parser.addOptions({vehicles, fees, runs, folder});
    parser.process(app);
    return {parser.value(vehicles).toInt(), parser.value(fees).toInt(), parser.value(runs).toInt(), parser.value(folder)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
