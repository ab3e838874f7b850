/*
 * A chart needs categories and at least one series; an empty series totals 0.
 */
#include "chartspec.h"

#include <numeric>

bool ChartSpec::isEmpty() const
{
    return categories.isEmpty() || (bars.isEmpty() && lines.isEmpty());
}

double ChartSpec::total(const ChartSeries& series)
{
    return std::accumulate(series.values.begin(), series.values.end(), 0.0);
}
