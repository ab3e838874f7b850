// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

// A chart drawn off screen: into any painter (a printed page, a PDF), or as a picture file.
namespace ChartPicture {

// Draws the chart into `target` (the painter's own units), laid out as it would be on a screen
// of `millimetres` size, so its text keeps the size it has in a printout of that size.
void draw(QPainter& painter, const QRectF& target, const QSizeF& millimetres, const ChartContent& content);

// The chart as a picture of `millimetres` at `dotsPerInch`, on white.
QImage image(const ChartContent& content, const QSizeF& millimetres, int dotsPerInch);

// Both throw AppError when the file cannot be written.
void writePng(const QString& path, const ChartContent& content, const QSizeF& millimetres);
// One page of A4 turned to landscape with the chart filling it inside its margins.
void writePdf(const QString& path, const ChartContent& content);

// The chart on the current printer, without a dialog, on A4 landscape; false when nothing was
// printed (the reason has been shown).
bool print(const ChartContent& content);

} // namespace ChartPicture
