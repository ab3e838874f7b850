// SPDX-License-Identifier: GPL-2.0-or-later
#include "chartstyle.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace ChartStyle {

namespace {

// Ordered so that neighbours differ in lightness as well as hue: dark blue, orange, green,
// vermilion, sky blue, purple, yellow, black.
constexpr std::array<QRgb, 8> kPalette{0x0072B2, 0xE69F00, 0x009E73, 0xD55E00,
                                       0x56B4E9, 0xCC79A7, 0xF0E442, 0x000000};

constexpr std::array<Qt::BrushStyle, 8> kHatching{Qt::NoBrush,      Qt::BDiagPattern, Qt::Dense6Pattern,
                                                  Qt::CrossPattern, Qt::HorPattern,   Qt::FDiagPattern,
                                                  Qt::VerPattern,   Qt::DiagCrossPattern};

constexpr std::array<Qt::PenStyle, 4> kDashes{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

int slot(int series, std::size_t size)
{
    return int(std::size_t(series < 0 ? 0 : series) % size);
}

} // namespace

QColor colour(int series)
{
    return QColor(kPalette[size_t(slot(series, kPalette.size()))]);
}

QBrush barBrush(int series)
{
    const QColor fill = colour(series);
    const Qt::BrushStyle hatching = kHatching[size_t(slot(series, kHatching.size()))];
    if (hatching == Qt::NoBrush)
        return QBrush(fill);
    // A tile of the colour with the hatching drawn over it in a dark tone that shows on any fill.
    QPixmap tile(8, 8);
    tile.fill(fill);
    QPainter painter(&tile);
    painter.fillRect(tile.rect(), QBrush(fill.lightness() > 60 ? QColor(0, 0, 0, 120) : QColor(255, 255, 255, 170), hatching));
    painter.end();
    return QBrush(tile);
}

QPen linePen(int series)
{
    QPen pen(colour(series), 2.5);
    pen.setStyle(kDashes[size_t(slot(series, kDashes.size()))]);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QFont font(qreal points)
{
    QFont f(QStringLiteral("宋体"));
    // In layout dots, so the text scales with the rest of a chart drawn on a page.
    f.setPixelSize(qRound(points * 96 / 72));
    return f;
}

} // namespace ChartStyle
