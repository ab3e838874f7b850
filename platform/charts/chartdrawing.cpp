// SPDX-License-Identifier: GPL-2.0-or-later
#include "chartdrawing.h"

#include "chartstyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

// A bar chart names every category; a line alone over many days names about seven of them.
constexpr int kLabelledCategories = 7;
// In layout dots, like every length here; labels start beyond the end of the ticks.
constexpr double kTick = 5;
constexpr double kGap = 4;
// The bars of a category fill half its width, as is usual for grouped bars.
constexpr double kBarShare = 0.5;

const QColor kText(0x20, 0x20, 0x20);
const QColor kAxisLine(0x40, 0x40, 0x40);
const QColor kGridLine(0xc8, 0xc8, 0xc8);

// The smallest of 1, 2 or 5 times a power of ten that is at least `value` (at least 1).
double niceCeiling(double value)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(value, 1.0))));
    for (double factor : {1.0, 2.0, 5.0})
        if (value <= factor * magnitude)
            return factor * magnitude;
    return 10 * magnitude;
}

// Steps of 1, 2 or 5 times a power of ten (whole numbers: the values are yuan or items), about
// five of them from nought to the highest value. Below nought the axis reaches only as far as the
// lowest value needs: a whole step when it is large, a nice round figure when it is small, so one
// refund of 50 yuan among thousands takes a sliver of the chart, not a step of thousands.
struct NiceScale {
    double low;
    double high;
    double step;
};

NiceScale niceScale(double lowest, double highest)
{
    const double step = niceCeiling(std::max(highest - lowest, 1.0) / 5);
    double low = 0;
    if (lowest < 0)
        low = std::max(std::floor(lowest / step) * step, -niceCeiling(-lowest));
    const double high = std::max(std::ceil(highest / step) * step, low + step);
    return {low, high, step};
}

// The highest bar (stacked bars one on the other) or point, and the lowest, nought included.
std::pair<double, double> valueRange(const ChartContent& content)
{
    // Starting both from 0 keeps nought on the axis, where the bars have their foot.
    double lowest = 0;
    double highest = 0;
    const int count = int(content.categories.size());
    for (int i = 0; i < count; ++i) {
        double up = 0;
        double down = 0;
        for (const ChartSeries& series : content.bars) {
            // value() gives 0 past the end, so a series shorter than the categories counts as
            // nought there.
            const double v = series.values.value(i);
            (v > 0 ? up : down) += v;
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
        // Positive and negative values pile up apart, as in bar(): 30, -10 and 20 reach from -10
        // to 50, not to 40.
        if (content.barLayout == ChartContent::Bars::Stacked) {
            highest = std::max(highest, up);
            lowest = std::min(lowest, down);
        }
        for (const ChartSeries& series : content.lines) {
            highest = std::max(highest, series.values.value(i));
            lowest = std::min(lowest, series.values.value(i));
        }
    }
    return {lowest, highest};
}

} // namespace

ChartDrawing::ChartDrawing(const ChartContent& content, const QRectF& area)
    : m_content(content), m_area(area), m_titleFont(ChartStyle::font(11)), m_axisFont(ChartStyle::font(8)),
      m_unitFont(ChartStyle::font(9)), m_legendFont(ChartStyle::font(9))
{
    QRectF room = area.adjusted(8, 6, -8, -6);
    if (!m_content.title.isEmpty()) {
        m_title = QRectF(room.left(), room.top(), room.width(), QFontMetricsF(m_titleFont).height());
        room.setTop(m_title.bottom() + 2 * kGap);
    }
    layLegend(room);

    const auto [lowest, highest] = valueRange(m_content);
    const NiceScale scale = niceScale(lowest, highest);
    m_scale = {scale.low, scale.high};
    const QFontMetricsF axis(m_axisFont);
    // Marks at the steps; the low end of an axis that reaches below nought by less than a step
    // is marked too (where it has room, below).
    if (std::ceil(scale.low / scale.step) * scale.step > scale.low)
        m_marks << scale.low;
    for (double value = std::ceil(scale.low / scale.step) * scale.step; value <= scale.high + scale.step / 2; value += scale.step)
        m_marks << value;
    double labelWidth = 0;
    for (double value : m_marks) {
        m_valueLabels << groupedNumber(value, 0);
        labelWidth = std::max(labelWidth, axis.horizontalAdvance(m_valueLabels.last()));
    }
    const double unitWidth = m_content.unit.isEmpty() ? 0 : QFontMetricsF(m_unitFont).height() + kGap;

    const int count = int(m_content.categories.size());
    m_namesEveryCategory = m_content.lines.isEmpty() || !m_content.bars.isEmpty() || count <= kLabelledCategories;
    m_labelStep = m_namesEveryCategory ? 1 : (count + kLabelledCategories - 1) / kLabelledCategories;

    const double left = room.left() + unitWidth + labelWidth + kGap + kTick;
    const double top = room.top() + axis.height() / 2;
    const double bottom = room.bottom() - axis.height() - kTick - 2;
    m_plot = QRectF(QPointF(left, top), QPointF(std::max(room.right() - kGap, left + 1), std::max(bottom, top + 1)));
    m_unit = QRectF(room.left(), m_plot.top(), unitWidth - kGap, m_plot.height());
    m_categoryLabelTop = m_plot.bottom() + kTick + 2;
}

void ChartDrawing::layLegend(QRectF& room)
{
    const int series = int(m_content.bars.size() + m_content.lines.size());
    if (series <= 1)
        return;
    const QFontMetricsF metrics(m_legendFont);
    const double marker = std::round(metrics.height() * 0.7);
    const double spacing = 3 * kGap;
    // Entries flow into rows as wide as the chart, each row centred.
    QVector<QVector<int>> rows(1);
    QVector<double> rowWidths(1, 0);
    for (int s = 0; s < series; ++s) {
        const bool bar = s < m_content.bars.size();
        const ChartSeries& named = bar ? m_content.bars[s] : m_content.lines[s - m_content.bars.size()];
        const int colour = bar ? m_content.barColour(s) : m_content.lineColour(s - int(m_content.bars.size()));
        LegendEntry entry{named.name, bar, colour, {}, {}};
        const double textWidth = metrics.horizontalAdvance(entry.name);
        entry.text = QRectF(0, 0, textWidth, metrics.height());
        const double width = marker + kGap + textWidth;
        if (!rows.last().isEmpty() && rowWidths.last() + spacing + width > room.width()) {
            rows.append(QVector<int>());
            rowWidths.append(0);
        }
        rowWidths.last() += (rows.last().isEmpty() ? 0 : spacing) + width;
        rows.last().append(int(m_legend.size()));
        m_legend.append(entry);
    }
    const double rowHeight = metrics.height();
    double y = room.bottom() - rows.size() * rowHeight;
    room.setBottom(y - 2 * kGap);
    for (int r = 0; r < rows.size(); ++r, y += rowHeight) {
        double x = room.left() + (room.width() - rowWidths[r]) / 2;
        for (int index : rows[r]) {
            LegendEntry& entry = m_legend[index];
            entry.marker = QRectF(x, y + (rowHeight - marker) / 2, marker, marker);
            entry.text.moveTopLeft(QPointF(x + marker + kGap, y));
            x = entry.text.right() + spacing;
        }
    }
}

// Painter heights grow downwards, so values are taken off the bottom: with a scale of 0 to 250 and
// a plot 200 high ending at 300, the value 50 lies at 260.
double ChartDrawing::yOf(double value) const
{
    return m_plot.bottom() - (value - m_scale.low) / (m_scale.high - m_scale.low) * m_plot.height();
}

// The whole plot when there are no categories, which avoids dividing by zero.
double ChartDrawing::slotWidth() const
{
    return m_content.categories.isEmpty() ? m_plot.width() : m_plot.width() / m_content.categories.size();
}

// With the plot's left edge at 50 and slots of 80, the group of category 2 starts at 50 + 160 + 20
// = 230 and is 40 wide. Two bars side by side get 20 each, so series 1 starts at 250; stacked,
// each takes the full 40.
QRectF ChartDrawing::bar(int series, int category) const
{
    if (series < 0 || series >= m_content.bars.size() || category < 0 || category >= m_content.categories.size())
        return {};
    const double value = m_content.bars[series].values.value(category);
    if (value == 0)
        return {};
    const double slot = slotWidth();
    const double groupLeft = m_plot.left() + category * slot + slot * (1 - kBarShare) / 2;
    const double groupWidth = slot * kBarShare;
    double base = 0;
    double left = groupLeft;
    double width = groupWidth;
    if (m_content.barLayout == ChartContent::Bars::Stacked) {
        // Positive values stack upwards from nought, negative ones downwards.
        for (int s = 0; s < series; ++s) {
            // Only values of the same sign carry this one: after 30 and -10, a value of 20 spans
            // 30 to 50.
            const double below = m_content.bars[s].values.value(category);
            if ((below > 0) == (value > 0))
                base += below;
        }
    } else {
        width = groupWidth / m_content.bars.size();
        left = groupLeft + series * width;
    }
    const double from = yOf(std::clamp(base, m_scale.low, m_scale.high));
    // A negative value ends below its base, which would give a negative height; without
    // normalized() drawBars would take the bar for empty and skip it.
    return QRectF(QPointF(left, yOf(base + value)), QPointF(left + width, from)).normalized();
}

// Bars stay inside their category's slot, so only the slot under the point is searched. Where two
// bars share an edge, the lower series wins.
std::optional<std::pair<int, int>> ChartDrawing::barAt(const QPointF& point) const
{
    if (m_content.categories.isEmpty() || !m_plot.contains(point))
        return std::nullopt;
    // The right edge counts as inside the plot and would give one category too many, hence the
    // clamp.
    const int category = std::clamp(int((point.x() - m_plot.left()) / slotWidth()), 0, int(m_content.categories.size()) - 1);
    for (int s = 0; s < m_content.bars.size(); ++s)
        if (bar(s, category).contains(point))
            return std::pair{s, category};
    return std::nullopt;
}

std::optional<std::pair<int, int>> ChartDrawing::linePointAt(const QPointF& point, double reach) const
{
    std::optional<std::pair<int, int>> nearest;
    double best = reach;
    for (int line = 0; line < m_content.lines.size(); ++line)
        for (int category = 0; category < m_content.categories.size(); ++category) {
            const QPointF offset = linePoint(line, category) - point;
            const double distance = std::hypot(offset.x(), offset.y());
            if (distance <= best) {
                best = distance;
                nearest = std::pair{line, category};
            }
        }
    return nearest;
}

// Points sit in the middle of the slot, in line with the centre of the bar group. An unknown line
// or a missing value gives a point at nought; the category itself is not checked.
QPointF ChartDrawing::linePoint(int line, int category) const
{
    const double value = line >= 0 && line < m_content.lines.size() ? m_content.lines[line].values.value(category) : 0;
    return {m_plot.left() + (category + 0.5) * slotWidth(), yOf(value)};
}

// Later steps paint over earlier ones, so bars cover the grid and lines cover the bars. The
// painter gets its own state back at the end.
void ChartDrawing::draw(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!m_title.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(kText);
        painter.drawText(m_title, Qt::AlignHCenter | Qt::AlignTop, m_content.title);
    }
    drawAxes(painter);
    drawBars(painter);
    drawLines(painter);
    drawLegend(painter);
    painter.restore();
}

void ChartDrawing::drawAxes(QPainter& painter) const
{
    const QFontMetricsF metrics(m_axisFont);
    const double slot = slotWidth();
    const int count = int(m_content.categories.size());
    const QPen grid(kGridLine, 1);
    const QPen axis(kAxisLine, 1);

    // The grid first, the axes and their ticks over it.
    painter.setPen(grid);
    for (double value : m_marks) {
        const double y = yOf(value);
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
    }
    QVector<double> marks; // across: between named categories, under labelled ones
    if (m_namesEveryCategory) {
        for (int i = 0; i <= count; ++i)
            marks << m_plot.left() + i * slot;
    } else {
        for (int i = 0; i < count; i += m_labelStep)
            marks << m_plot.left() + (i + 0.5) * slot;
    }
    for (double x : marks)
        painter.drawLine(QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()));

    painter.setPen(axis);
    painter.drawLine(m_plot.bottomLeft(), m_plot.topLeft());
    painter.drawLine(m_plot.bottomLeft(), m_plot.bottomRight());
    for (double value : m_marks) {
        const double y = yOf(value);
        painter.drawLine(QPointF(m_plot.left() - kTick, y), QPointF(m_plot.left(), y));
    }
    for (double x : marks)
        painter.drawLine(QPointF(x, m_plot.bottom()), QPointF(x, m_plot.bottom() + kTick));

    painter.setFont(m_axisFont);
    painter.setPen(kText);
    const double labelRight = m_plot.left() - kTick - kGap / 2;
    // From the top down, a label that would touch the one above it (a small low end just under
    // nought) is left out.
    double lastLabel = -1e9;
    for (int i = int(m_marks.size()) - 1; i >= 0; --i) {
        const double y = yOf(m_marks[i]);
        if (y - lastLabel < metrics.height())
            continue;
        lastLabel = y;
        const QRectF place(QPointF(m_area.left(), y - metrics.height() / 2), QPointF(labelRight, y + metrics.height() / 2));
        painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter, m_valueLabels[i]);
    }
    // A label never runs into its neighbour: one too long for its room ends in "…".
    const double labelWidth = slot * m_labelStep;
    for (int i = 0; i < count; i += m_labelStep) {
        const double centre = m_plot.left() + (i + 0.5) * slot;
        const QRectF place(centre - labelWidth / 2, m_categoryLabelTop, labelWidth, metrics.height());
        painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(m_content.categories[i], Qt::ElideRight, std::max(labelWidth - 2, 0.0)));
    }

    if (!m_unit.isEmpty()) {
        painter.save();
        painter.setFont(m_unitFont);
        painter.translate(m_unit.center());
        painter.rotate(-90);
        const QRectF turned(-m_unit.height() / 2, -m_unit.width() / 2, m_unit.height(), m_unit.width());
        painter.drawText(turned, Qt::AlignCenter, m_content.unit);
        painter.restore();
    }
}

void ChartDrawing::drawBars(QPainter& painter) const
{
    for (int s = 0; s < m_content.bars.size(); ++s) {
        painter.setPen(QPen(Qt::black, 0.8));
        painter.setBrush(ChartStyle::barBrush(m_content.barColour(s)));
        for (int c = 0; c < m_content.categories.size(); ++c) {
            const QRectF place = bar(s, c);
            if (!place.isEmpty())
                painter.drawRect(place);
        }
    }
}

void ChartDrawing::drawLines(QPainter& painter) const
{
    const int count = int(m_content.categories.size());
    for (int s = 0; s < m_content.lines.size(); ++s) {
        const QPen pen = ChartStyle::linePen(m_content.lineColour(s));
        QPolygonF points;
        points.reserve(count);
        for (int c = 0; c < count; ++c)
            points << linePoint(s, c);
        // Straight from point to point: a month's figure is a figure, not a curve through it.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
        // A few points are marked, so a short line with a single day still shows.
        if (count <= 31) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(pen.color());
            const double radius = pen.widthF() * 1.5;
            for (const QPointF& p : points)
                painter.drawEllipse(p, radius, radius);
        }
    }
}

// Bar entries repeat the brush and outline of their bars, while lines get a plain square in their
// colour, without the dashes.
void ChartDrawing::drawLegend(QPainter& painter) const
{
    painter.setFont(m_legendFont);
    for (const LegendEntry& entry : m_legend) {
        if (entry.bar) {
            painter.setPen(QPen(Qt::black, 0.8));
            painter.setBrush(ChartStyle::barBrush(entry.colour));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ChartStyle::colour(entry.colour));
        }
        painter.drawRect(entry.marker);
        painter.setPen(kText);
        painter.drawText(entry.text, Qt::AlignLeft | Qt::AlignVCenter, entry.name);
    }
}
