/*
 * Sorts due items into bars by the days left from today, and builds the stacked chart by counting
 * distinct plates per kind and bar.
 */
#include "renewalschart.h"

#include <QSet>

namespace RenewalsChart {

int barOf(const Renewals::Item& item, const QDate& today)
{
    const int days = item.daysLeft(today);
    if (days < 0)
        return 0;
    // Due today or in 6 days is bar 1, in 7 days bar 2, in 83 days bar 12; from 84 days on it is
    // -1.
    return days < kHorizonDays ? days / 7 + 1 : -1;
}

QDate weekStart(int bar, const QDate& today)
{
    return today.addDays(qint64(bar - 1) * 7);
}

QDate weekEnd(int bar, const QDate& today)
{
    return weekStart(bar, today).addDays(6);
}

ChartContent content(const std::vector<Renewals::Item>& items, const QDate& today, const QStringList& order)
{
    ChartContent chart;
    chart.title = QStringLiteral("今后%1周到期车辆").arg(kWeeks);
    chart.unit = QStringLiteral("辆");
    chart.barLayout = ChartContent::Bars::Stacked;
    chart.categories << QStringLiteral("已过期");
    for (int bar = 1; bar <= kWeeks; ++bar)
        chart.categories << weekStart(bar, today).toString(QStringLiteral("M-d"));
    for (const QString& what : order) {
        QVector<QSet<QString>> taxis(kWeeks + 1);
        for (const Renewals::Item& item : items) {
            const int bar = barOf(item, today);
            // Items beyond the horizon are skipped, since -1 would index outside the vector. The
            // sets keep a plate with two matching items in one bar from counting twice.
            if (bar >= 0 && item.what.compare(what, Qt::CaseInsensitive) == 0)
                taxis[bar].insert(item.plate);
        }
        ChartSeries series{what, {}};
        bool any = false;
        for (const QSet<QString>& due : taxis) {
            series.values << double(due.size());
            any = any || !due.isEmpty();
        }
        if (any)
            chart.bars << series;
    }
    return chart;
}

} // namespace RenewalsChart
