/*
 * A chart needs categories and at least one series; an empty series totals 0.
 */
#include "chartcontent.h"

#include <numeric>

bool ChartContent::isEmpty() const
{
    return categories.isEmpty() || (bars.isEmpty() && lines.isEmpty());
}

double ChartContent::total(const ChartSeries& series)
{
    return std::accumulate(series.values.begin(), series.values.end(), 0.0);
}
