// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the data module and walking every vehicle with its detail datasets, on a register of
// N taxis with no fee rows and with M fee rows, side by side in one run.
//   data1_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
// Data files are made once in DIR (default /tmp/taxi-bench) and reused by later runs.
#include "benchdata.h"
#include "data1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

namespace {

struct Times {
    double openMs;
    double walkMs;
    double listMs;
};

Times measure(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    TData1 data(path);
    const double open = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qint64 details = 0;
    Dataset& vehicles = *data.ADODataSet1;
    for (vehicles.first(); !vehicles.eof(); vehicles.next())
        details += data.drivers->recordCount() + data.ADODataSet3->recordCount() + data.ADODataSet4->recordCount();
    const double walk = timer.nsecsElapsed() / 1e6;
    if (details == 0 && vehicles.recordCount() > 0)
        std::printf("warning: no detail rows seen\n");
    // The main window's list rebuild: the same walk with the details catching up once at the end.
    timer.restart();
    QStringList plates;
    {
        ControlsDisabled quiet(vehicles);
        for (vehicles.first(); !vehicles.eof(); vehicles.next())
            plates << vehicles.fieldValue(QStringLiteral("车号")).toString();
    }
    return {open, walk, timer.nsecsElapsed() / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 5);
    const int n = options.vehicles;
    const QString empty = benchDataFile(options.folder, n, 0);
    const QString full = benchDataFile(options.folder, n, options.fees);

    std::vector<double> openEmpty, openFull, walkEmpty, walkFull, listEmpty, listFull;
    for (int r = 0; r < options.runs; ++r) {
        // Alternating the two files keeps drift of the machine out of the ratio.
        const Times a = measure(empty);
        const Times b = measure(full);
        openEmpty.push_back(a.openMs);
        walkEmpty.push_back(a.walkMs);
        openFull.push_back(b.openMs);
        walkFull.push_back(b.walkMs);
        listEmpty.push_back(a.listMs);
        listFull.push_back(b.listMs);
    }
    std::printf("%d taxis            open (ms)   walk with details (ms)   list walk (ms)\n", n);
    std::printf("0 fee rows          %9.1f   %22.1f   %14.1f\n", median(openEmpty), median(walkEmpty), median(listEmpty));
    std::printf("%-9d fee rows  %9.1f   %22.1f   %14.1f\n", options.fees, median(openFull),
                median(walkFull), median(listFull));
    std::printf("open ratio %.2f (goal <= 1.2), walk ratio %.2f\n", median(openFull) / median(openEmpty),
                median(walkFull) / median(walkEmpty));
    return 0;
}
