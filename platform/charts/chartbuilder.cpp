#include "chartbuilder.h"

#include "chartstyle.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace ChartBuilder {

namespace {

// A bar chart names every category; a line alone over many days names about seven of them.
constexpr int kLabelledCategories = 7;

QAbstractAxis* categoryAxis(const ChartSpec& spec)
{
    if (spec.lines.isEmpty() || !spec.bars.isEmpty() || spec.categories.size() <= kLabelledCategories) {
        auto* axis = new QBarCategoryAxis;
        axis->append(spec.categories);
        return axis;
    }
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int count = int(spec.categories.size());
    const int step = (count + kLabelledCategories - 1) / kLabelledCategories;
    for (int i = 0; i < count; i += step)
        axis->append(spec.categories[i], i);
    axis->setRange(-0.5, count - 0.5);
    return axis;
}

// Steps of 1, 2 or 5 times a power of ten (whole numbers: the values are yuan or taxis), about
// five of them from below the lowest value to above the highest.
struct Scale {
    double low;
    double high;
    int ticks;
};

Scale niceScale(double lowest, double highest)
{
    const double span = std::max(highest - lowest, 1.0);
    const double rough = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(rough, 1.0))));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    }
    const double low = std::floor(lowest / step) * step;
    const double high = std::max(std::ceil(highest / step) * step, low + step);
    return {low, high, int(std::lround((high - low) / step)) + 1};
}

double highestValue(const ChartSpec& spec)
{
    double highest = 0;
    const int count = int(spec.categories.size());
    for (int i = 0; i < count; ++i) {
        double stacked = 0;
        for (const ChartSeries& series : spec.bars) {
            const double v = series.values.value(i);
            stacked += std::max(v, 0.0);
            highest = std::max(highest, v);
        }
        if (spec.barLayout == ChartSpec::Bars::Stacked)
            highest = std::max(highest, stacked);
        for (const ChartSeries& series : spec.lines)
            highest = std::max(highest, series.values.value(i));
    }
    return highest;
}

double lowestValue(const ChartSpec& spec)
{
    double lowest = 0;
    for (const QVector<ChartSeries>* group : {&spec.bars, &spec.lines})
        for (const ChartSeries& series : *group)
            for (double v : series.values)
                lowest = std::min(lowest, v);
    return lowest;
}

} // namespace

QChart* build(const ChartSpec& spec)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitleFont(ChartStyle::font(11));
    chart->setTitle(spec.title);
    chart->setTitleBrush(QColor(0x20, 0x20, 0x20));
    chart->legend()->setFont(ChartStyle::font(9));
    chart->legend()->setLabelColor(QColor(0x20, 0x20, 0x20));
    chart->legend()->setAlignment(Qt::AlignBottom);

    QAbstractAxis* categories = categoryAxis(spec);
    auto* values = new QValueAxis;
    const Scale scale = niceScale(lowestValue(spec), highestValue(spec));
    values->setRange(scale.low, scale.high);
    values->setTickCount(scale.ticks);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setTitleText(spec.unit);
    // Dark text and grid lines: the light theme's greys fade away on a printed page.
    for (QAbstractAxis* axis : {categories, static_cast<QAbstractAxis*>(values)}) {
        axis->setLabelsFont(ChartStyle::font(8));
        axis->setLabelsBrush(QColor(0x20, 0x20, 0x20));
        axis->setTitleFont(ChartStyle::font(9));
        axis->setTitleBrush(QColor(0x20, 0x20, 0x20));
        axis->setLinePenColor(QColor(0x40, 0x40, 0x40));
        axis->setGridLineColor(QColor(0xc8, 0xc8, 0xc8));
    }
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);

    if (!spec.bars.isEmpty()) {
        QAbstractBarSeries* bars = spec.barLayout == ChartSpec::Bars::Stacked
                                       ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int s = 0; s < spec.bars.size(); ++s) {
            auto* set = new QBarSet(spec.bars[s].name);
            for (int i = 0; i < spec.categories.size(); ++i)
                set->append(spec.bars[s].values.value(i));
            set->setBrush(ChartStyle::barBrush(s));
            set->setPen(QPen(Qt::black, 0.8));
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    }
    // Lines take the colours after the bars, so a chart never shows one colour twice.
    const int firstLineColour = int(spec.bars.size());
    for (int s = 0; s < spec.lines.size(); ++s) {
        auto* line = new QLineSeries;
        line->setName(spec.lines[s].name);
        for (int i = 0; i < spec.categories.size(); ++i)
            line->append(i, spec.lines[s].values.value(i));
        line->setPen(ChartStyle::linePen(firstLineColour + s));
        // A few points are marked, so a short line with a single day still shows.
        line->setPointsVisible(spec.categories.size() <= 31);
        chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(values);
    }
    chart->legend()->setVisible(spec.bars.size() + spec.lines.size() > 1);
    return chart;
}

} // namespace ChartBuilder
