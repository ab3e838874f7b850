#pragma once

#include <QString>

// A demo data file of the given size in `folder`, made once and reused by later runs.
QString benchDataFile(const QString& folder, int vehicles, int fees);

class QCoreApplication;
#include <vector>

// The options the register benchmarks share: --vehicles N --fees M --runs R --folder DIR.
struct BenchOptions {
    int vehicles;
    int fees;
    int runs;
    QString folder;
};
BenchOptions parseBenchOptions(const QCoreApplication& app, int defaultRuns);

double median(std::vector<double> values);
