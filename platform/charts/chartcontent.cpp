// SPDX-License-Identifier: GPL-2.0-or-later
#include "chartcontent.h"

#include <QLocale>
#include <cmath>
#include <numeric>

// Answers what the drawing, table and tooltips ask of a ChartContent: which palette slot a series
// takes, how a value reads, and how the chart is told in words. Nothing here changes the content.
// A chart is empty without categories, or with neither bars nor lines, and description tests that
// before it takes the first and last category.
bool ChartContent::isEmpty() const
{
    return categories.isEmpty() || (bars.isEmpty() && lines.isEmpty());
}

double ChartContent::total(const ChartSeries& series)
{
    // The start value 0.0 keeps the sum a double; a plain 0 would cut off the fraction at each
    // step.
    return std::accumulate(series.values.begin(), series.values.end(), 0.0);
}

int ChartContent::barColour(int series) const
{
    const int chosen = series >= 0 && series < bars.size() ? bars[series].colour : -1;
    return chosen >= 0 ? chosen : series;
}

int ChartContent::lineColour(int line) const
{
    const int chosen = line >= 0 && line < lines.size() ? lines[line].colour : -1;
    return chosen >= 0 ? chosen : int(bars.size()) + line;
}

QString ChartContent::valueText(double value) const
{
    return groupedNumber(value, decimals);
}

QString ChartContent::valueWithUnit(double value) const
{
    return unit.isEmpty() ? valueText(value) : QStringLiteral("%1 %2").arg(valueText(value), unit);
}

QString ChartContent::description() const
{
    if (isEmpty())
        return QStringLiteral("%1：没有数据").arg(title);
    QStringList shown;
    for (const ChartSeries& series : bars)
        shown << series.name;
    for (const ChartSeries& series : lines)
        shown << series.name;
    const QString kind = bars.isEmpty() ? QStringLiteral("折线图") : lines.isEmpty() ? QStringLiteral("柱形图")
                                                                                   : QStringLiteral("柱形图加折线");
    // Each arg call fills the lowest places left: %1 to %3, then the count in %4, then %5 to %8.
    return QStringLiteral("%1：%2，%3，共 %4 个%5（%6 至 %7），单位 %8")
        .arg(title, kind, shown.join(u'、'))
        .arg(categories.size())
        .arg(categoryName.isEmpty() ? QStringLiteral("类别") : categoryName, categories.first(), categories.last(),
             unit);
}

QString groupedNumber(double value, int decimals)
{
    // The Chinese locale groups by thousands with a comma, as the receipts and lists write money.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    // No "-0.00" for a value that rounds to nought.
    const double shown = std::abs(value) < std::pow(10.0, -decimals) / 2 ? 0.0 : value;
    // At 2 decimals the limit is 0.005: -0.004 gives 0.00, -0.006 gives -0.01.
    return chinese.toString(shown, 'f', decimals);
}
