// SPDX-License-Identifier: GPL-2.0-or-later
#include "renewalschart.h"

namespace RenewalsChart {

// Sorts due items into an overdue bar and twelve week bars and builds the stacked chart from them;
// TRenewals uses the same functions to match a clicked bar to its rows.
int barOf(const Renewals::Item& item, const QDate& today)
{
    const int days = item.daysLeft(today);
    if (days < 0)
        return 0;
    // 0 to 6 days left give bar 1, 13 days 13 / 7 + 1 = 2, 83 days bar 12, and 84 days -1.
    return days < kHorizonDays ? days / 7 + 1 : -1;
}

// Bar 3 starts 14 days from today. The overdue bar 0 has no start, so callers treat it apart.
QDate weekStart(int bar, const QDate& today)
{
    return today.addDays(qint64(bar - 1) * 7);
}

QDate weekEnd(int bar, const QDate& today)
{
    return weekStart(bar, today).addDays(6);
}

ChartContent content(const std::vector<Renewals::Item>& items, const QDate& today, const QStringList& kinds)
{
    ChartContent chart;
    chart.title = QStringLiteral("今后%1周到期项目").arg(kWeeks);
    chart.unit = QStringLiteral("项");
    chart.categoryName = QStringLiteral("到期时间");
    chart.barLayout = ChartContent::Bars::Stacked;
    chart.categories << QStringLiteral("已过期");
    for (int bar = 1; bar <= kWeeks; ++bar)
        chart.categories << weekStart(bar, today).toString(QStringLiteral("M-d"));
    for (int kind = 0; kind < kinds.size(); ++kind) {
        ChartSeries series{kinds[kind], QVector<double>(kWeeks + 1, 0.0), kind};
        bool any = false;
        for (const Renewals::Item& item : items) {
            const int bar = barOf(item, today);
            if (bar >= 0 && item.what.compare(kinds[kind], Qt::CaseInsensitive) == 0) {
                ++series.values[bar];
                any = true;
            }
        }
        // Kinds without items are left out, so a segment's index can differ from its place in
        // `kinds`.
        if (any)
            chart.bars << series;
    }
    return chart;
}

} // namespace RenewalsChart
