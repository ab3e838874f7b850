#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a chart shows, apart from how it looks: categories along the bottom, bars per category
// (side by side or stacked) and lines over the same categories. Windows fill it from the rows
// they list; the chart layer draws it on screen, in printouts and in saved files alike.
struct ChartSeries {
    QString name;
    QVector<double> values; // one per category

    bool operator==(const ChartSeries&) const = default;
};

struct ChartContent {
    enum class Bars { SideBySide, Stacked };

    QString title;
    QString unit; // of the values, beside the value axis: 元, 辆
    QStringList categories;
    QVector<ChartSeries> bars;
    Bars barLayout = Bars::SideBySide;
    QVector<ChartSeries> lines;

    bool isEmpty() const;
    bool operator==(const ChartContent&) const = default;
    // The sum of one series' values.
    static double total(const ChartSeries& series);
};
