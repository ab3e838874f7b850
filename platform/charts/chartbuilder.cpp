/*
 * Turns a ChartContent into a Qt chart of bars, lines or both, and refits a chart already on show
 * to new content. build() makes the axes, scales the value axis, then adds the series; update()
 * first compares the chart's structure with the content and only then replaces texts, scale and
 * values. Both use the same helpers, so the choice of axis, the padding of short series and the
 * scale agree. Category i lies at x = i for bars, line points and labels alike.
 */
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

// Decides the type of the category axis, for update() as well as build(). Lines alone over 7
// categories still name each one; with 8 they go to the thinned labels.
bool namesEveryCategory(const ChartContent& content)
{
    return content.lines.isEmpty() || !content.bars.isEmpty() || content.categories.size() <= kLabelledCategories;
}

// Also run on an axis already in use: the old labels must go first, since QCategoryAxis ignores an
// appended label it already holds.
void labelSome(QCategoryAxis* axis, const ChartContent& content)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    const int count = int(content.categories.size());
    // Rounded up, so there are at most seven labels: 30 categories give (30 + 6) / 7 = 5, with
    // labels at 0, 5, 10, 15, 20 and 25.
    const int step = (count + kLabelledCategories - 1) / kLabelledCategories;
    for (int i = 0; i < count; i += step)
        axis->append(content.categories[i], i);
    // Half a category of room on either side keeps the first and last points off the frame.
    axis->setRange(-0.5, count - 0.5);
}

// The axis has no owner until build() adds it to the chart.
QAbstractAxis* categoryAxis(const ChartContent& content)
{
    if (namesEveryCategory(content)) {
        auto* axis = new QBarCategoryAxis;
        axis->append(content.categories);
        return axis;
    }
    auto* axis = new QCategoryAxis;
    // By default a label is centred in the stretch before its value; here it must stand under
    // point i itself.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    labelSome(axis, content);
    return axis;
}

// One value for each category: a series that is too short is filled up with zeros, and values
// beyond the categories are dropped.
QList<qreal> barValues(const ChartSeries& series, qsizetype count)
{
    QList<qreal> values(count, 0.0);
    for (qsizetype i = 0; i < count && i < series.values.size(); ++i)
        values[i] = series.values[i];
    return values;
}

QList<QPointF> linePoints(const ChartSeries& series, qsizetype count)
{
    QList<QPointF> points;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        points << QPointF(qreal(i), series.values.value(i));
    return points;
}


// Steps of 1, 2 or 5 times a power of ten (whole numbers: the values are yuan or taxis), about
// five of them from below the lowest value to above the highest.
struct Scale {
    double low;
    double high;
    int ticks;
};

// For 0 to 1234 the rough step is 246.8 and the magnitude 100; 100 and 200 are too small, so the
// step is 500 and the axis runs from 0 to 1500 with 4 ticks.
Scale niceScale(double lowest, double highest)
{
    // At least 1, so that equal values still give a usable step: all zeros end as an axis from 0
    // to 1 with 2 ticks.
    const double span = std::max(highest - lowest, 1.0);
    const double rough = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(rough, 1.0))));
    // Stands when none of the factors reaches: a rough step of 600 is above 5 * 100 and takes
    // 1000.
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (rough <= factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    }
    const double low = std::floor(lowest / step) * step;
    const double high = std::max(std::ceil(highest / step) * step, low + step);
    // One tick more than there are steps, as both ends carry one.
    return {low, high, int(std::lround((high - low) / step)) + 1};
}

double highestValue(const ChartContent& content)
{
    // Starting from zero, here and in lowestValue(), keeps the zero line on the axis whatever the
    // values.
    double highest = 0;
    const int count = int(content.categories.size());
    for (int i = 0; i < count; ++i) {
        double stacked = 0;
        for (const ChartSeries& series : content.bars) {
            const double v = series.values.value(i);
            // Negative parts don't lower the pile: 5, -3 and 4 stacked reach up to 9.
            stacked += std::max(v, 0.0);
            highest = std::max(highest, v);
        }
        if (content.barLayout == ChartContent::Bars::Stacked)
            highest = std::max(highest, stacked);
        for (const ChartSeries& series : content.lines)
            highest = std::max(highest, series.values.value(i));
    }
    return highest;
}

double lowestValue(const ChartContent& content)
{
    double lowest = 0;
    for (const QVector<ChartSeries>* group : {&content.bars, &content.lines})
        for (const ChartSeries& series : *group)
            for (double v : series.values)
                lowest = std::min(lowest, v);
    return lowest;
}

void setScale(QValueAxis* values, const ChartContent& content)
{
    const Scale scale = niceScale(lowestValue(content), highestValue(content));
    values->setRange(scale.low, scale.high);
    // The tick count belongs to the range just set; changing one alone would put grid lines at
    // uneven numbers.
    values->setTickCount(scale.ticks);
    values->setTitleText(content.unit);
}

} // namespace

QChart* build(const ChartContent& content)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitleFont(ChartStyle::font(11));
    chart->setTitle(content.title);
    chart->setTitleBrush(QColor(0x20, 0x20, 0x20));
    chart->legend()->setFont(ChartStyle::font(9));
    chart->legend()->setLabelColor(QColor(0x20, 0x20, 0x20));
    chart->legend()->setAlignment(Qt::AlignBottom);

    QAbstractAxis* categories = categoryAxis(content);
    auto* values = new QValueAxis;
    setScale(values, content);
    values->setLabelFormat(QStringLiteral("%.0f"));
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

    if (!content.bars.isEmpty()) {
        QAbstractBarSeries* bars = content.barLayout == ChartContent::Bars::Stacked
                                       ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int s = 0; s < content.bars.size(); ++s) {
            auto* set = new QBarSet(content.bars[s].name);
            set->append(barValues(content.bars[s], content.categories.size()));
            set->setBrush(ChartStyle::barBrush(s));
            set->setPen(QPen(Qt::black, 0.8));
            bars->append(set);
        }
        // A series can be attached only to axes of the chart it is already in, so adding comes
        // before attaching.
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    }
    // Lines take the colours after the bars, so a chart never shows one colour twice.
    const int firstLineColour = int(content.bars.size());
    for (int s = 0; s < content.lines.size(); ++s) {
        auto* line = new QLineSeries;
        line->setName(content.lines[s].name);
        line->append(linePoints(content.lines[s], content.categories.size()));
        line->setPen(ChartStyle::linePen(firstLineColour + s));
        // A few points are marked, so a short line with a single day still shows.
        line->setPointsVisible(content.categories.size() <= 31);
        chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(values);
    }
    // update() needn't set this again, as it accepts only unchanged numbers of bars and lines.
    chart->legend()->setVisible(content.bars.size() + content.lines.size() > 1);
    return chart;
}

// Every check comes before the first change, so false means the chart is untouched.
bool update(QChart* chart, const ChartContent& content)
{
    const QList<QAbstractAxis*> across = chart->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> up = chart->axes(Qt::Vertical);
    auto* values = up.size() == 1 ? qobject_cast<QValueAxis*>(up.first()) : nullptr;
    if (across.size() != 1 || !values)
        return false;
    auto* named = qobject_cast<QBarCategoryAxis*>(across.first());
    auto* labelled = qobject_cast<QCategoryAxis*>(across.first());
    // Lines alone growing from 7 to 8 categories need the other axis type, which can't be changed
    // in place.
    if ((named != nullptr) != namesEveryCategory(content) || (!named && !labelled))
        return false;
    QAbstractBarSeries* bars = nullptr;
    QList<QLineSeries*> lines;
    // Series come back in the order they were added, so lines[s] still matches content.lines[s]
    // and keeps its pen.
    for (QAbstractSeries* series : chart->series()) {
        if (auto* b = qobject_cast<QAbstractBarSeries*>(series))
            bars = b;
        else if (auto* l = qobject_cast<QLineSeries*>(series))
            lines << l;
    }
    const bool stacked = qobject_cast<QStackedBarSeries*>(bars) != nullptr;
    if ((bars ? bars->count() : 0) != content.bars.size() || lines.size() != content.lines.size()
        || (bars && stacked != (content.barLayout == ChartContent::Bars::Stacked)))
        return false;

    chart->setTitle(content.title);
    if (named)
        named->setCategories(content.categories);
    else
        labelSome(labelled, content);
    setScale(values, content);
    const QList<QBarSet*> sets = bars ? bars->barSets() : QList<QBarSet*>();
    for (qsizetype s = 0; s < sets.size(); ++s) {
        sets[s]->setLabel(content.bars[s].name);
        // Emptied completely first, because the number of categories may have changed.
        sets[s]->remove(0, sets[s]->count());
        sets[s]->append(barValues(content.bars[s], content.categories.size()));
    }
    for (qsizetype s = 0; s < lines.size(); ++s) {
        lines[s]->setName(content.lines[s].name);
        // Swaps all the points with a single signal, instead of one for each point.
        lines[s]->replace(linePoints(content.lines[s], content.categories.size()));
        lines[s]->setPointsVisible(content.categories.size() <= 31);
    }
    return true;
}

} // namespace ChartBuilder
