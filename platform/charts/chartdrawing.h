// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>

class QPainter;

// A chart laid out in an area and drawn with a painter: the title at the top, the value axis on
// the left with the unit beside it, the categories along the bottom, bars per category (side by
// side or stacked), lines over the same categories, and a legend at the bottom when there is
// more than one series. The area is in layout dots (96 an inch); text keeps its size in dots, so
// a painter scaled to a page or a picture draws the chart as it looks on screen. Laying out
// measures a few short texts and nothing else, so a window's chart follows its query cheaply.
class ChartDrawing {
public:
    ChartDrawing(const ChartContent& content, const QRectF& area);

    void draw(QPainter& painter) const;

    // Where the bars and lines go.
    QRectF plotArea() const { return m_plot; }
    // The bar of series `series` over category `category` (its segment when stacked); empty when
    // there is no such bar or its value is nought.
    QRectF bar(int series, int category) const;
    // The bar under a point: its series and category.
    std::optional<std::pair<int, int>> barAt(const QPointF& point) const;
    // The point of line `line` over category `category`.
    QPointF linePoint(int line, int category) const;
    // The point of a line nearest to `point`, within `reach` dots: its line and category.
    std::optional<std::pair<int, int>> linePointAt(const QPointF& point, double reach) const;
    // The values marked on the value axis, from the lowest up.
    const QVector<double>& axisMarks() const { return m_marks; }

private:
    struct Scale {
        double low = 0;
        double high = 1;
    };
    struct LegendEntry {
        QString name;
        bool bar;
        int colour;
        QRectF marker;
        QRectF text;
    };

    double yOf(double value) const;
    double slotWidth() const;
    void layLegend(QRectF& room);
    void drawAxes(QPainter& painter) const;
    void drawBars(QPainter& painter) const;
    void drawLines(QPainter& painter) const;
    void drawLegend(QPainter& painter) const;

    const ChartContent& m_content;
    QRectF m_area;
    QFont m_titleFont;
    QFont m_axisFont;
    QFont m_unitFont;
    QFont m_legendFont;
    Scale m_scale;
    QVector<double> m_marks;
    QStringList m_valueLabels;
    bool m_namesEveryCategory = true;
    int m_labelStep = 1;
    QRectF m_title;
    QRectF m_unit;
    QRectF m_plot;
    double m_categoryLabelTop = 0;
    QVector<LegendEntry> m_legend;
};
