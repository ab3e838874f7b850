// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

// The look shared by every chart. Colours are the Okabe–Ito palette, which readers with any
// common colour-blindness tell apart; each bar series also carries its own hatching and each line
// its own dash, so a greyscale printout keeps the series apart too.
namespace ChartStyle {

// Colour of the n-th series (the palette repeats after eight).
QColor colour(int series);
// The n-th bar series' fill: its colour with its own hatching over it.
QBrush barBrush(int series);
// The n-th line series' pen: its colour, a dash pattern of its own, thick enough to print.
QPen linePen(int series);
// The office's Song typeface (宋体), as in the printouts, at `points` on a layout of 96 dots an inch.
QFont font(qreal points);

} // namespace ChartStyle
