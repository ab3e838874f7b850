// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a chart shows, apart from how it looks: categories along the bottom, bars per category
// (side by side or stacked) and lines over the same categories. Windows fill it from the rows
// they list; the chart layer draws it on screen, in printouts and in saved files alike, and
// offers the same figures as a table.
struct ChartSeries {
    QString name;
    QVector<double> values; // one per category
    // The palette slot of what the series stands for (an item's place in the office's list), so
    // it keeps its colour whatever else a filter leaves on show; -1: its place in the chart.
    int colour = -1;

    bool operator==(const ChartSeries&) const = default;
};

struct ChartContent {
    enum class Bars { SideBySide, Stacked };

    QString title;
    QString unit; // of the values, beside the value axis: 元, 项
    QString categoryName; // what the categories are, heading the table of figures: 费别, 月份
    int decimals = 0; // places of the values: 2 for money, told to the 分
    QStringList categories;
    QVector<ChartSeries> bars;
    Bars barLayout = Bars::SideBySide;
    QVector<ChartSeries> lines;

    bool isEmpty() const;
    bool operator==(const ChartContent&) const = default;
    // The sum of one series' values.
    static double total(const ChartSeries& series);

    // The palette slot of bar series `series`, and of line `line` (after the bars by default, so
    // a chart never shows one colour twice).
    int barColour(int series) const;
    int lineColour(int line) const;

    // A value as the table and the tooltips give it: thousands grouped, `decimals` places
    // ("12,000.00"); with the unit after it ("12,000.00 元").
    QString valueText(double value) const;
    QString valueWithUnit(double value) const;
    // What a screen reader says of the chart: its title, what it shows and over what.
    QString description() const;
};

// Thousands grouped as the office writes them: 12,000 and -1,234.50.
QString groupedNumber(double value, int decimals);
