// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QCoreApplication;

// Taxis' payments in the benchmarks' data files spread over this many months, so that a month's
// payments (and every query's result) grow with the number of fee rows.
constexpr int kBenchSpreadMonths = 120;

// A demo data file of the given size in `folder`, made once and reused by later runs.
QString benchDataFile(const QString& folder, int vehicles, int fees);

// The options the register benchmarks share: --vehicles N --fees M --runs R --folder DIR. The
// folder defaults to taxi-bench beside the build's bin folder.
struct BenchOptions {
    int vehicles;
    int fees;
    int runs;
    QString folder;
};
BenchOptions parseBenchOptions(const QCoreApplication& app, int defaultRuns);

double median(std::vector<double> values);
// "median [min-max]" with one decimal.
QString spread(const std::vector<double>& values);
double millisecondsOf(const std::function<void()>& action);
