// SPDX-License-Identifier: GPL-2.0-or-later
#include "chartpicture.h"

#include "chartdrawing.h"
#include "errors.h"
#include "printing.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace ChartPicture {

namespace {

// Text sizes in points are laid out at the screen's 96 dots per inch.
constexpr double kLayoutDotsPerMm = 96.0 / 25.4;

// A4 landscape less 12 mm on every side.
const QPageLayout kChartPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);

// Draws the chart as a single page for both writePdf and print, lending the printer its own page
// layout for the time of the drawing.
void drawOnPrinter(QPrinter& printer, const ChartContent& content)
{
    // The shared printer keeps the paper the lists and receipts left on it.
    const QPageLayout before = printer.pageLayout();
    // Set before begin, since QPrinter does not take a new page size or orientation once painting
    // has started.
    printer.setPageLayout(kChartPage);
    QPainter painter;
    const bool painting = painter.begin(&printer);
    if (painting) {
        const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
        draw(painter, QRectF(QPointF(0, 0), paint.size()), kChartPage.paintRect(QPageLayout::Millimeter).size(), content);
        // Painting must be over before the old layout can be put back below.
        painter.end();
    }
    printer.setPageLayout(before);
    // Thrown only after the layout is restored, so a failed start leaves the printer's paper as it
    // was.
    if (!painting)
        throw AppError(QStringLiteral("无法在打印机 %1 上打印").arg(printer.printerName()));
}

} // namespace

void draw(QPainter& painter, const QRectF& target, const QSizeF& millimetres, const ChartContent& content)
{
    // The chart page, 273 by 186 mm, becomes about 1032 by 703 layout dots; an empty size would
    // make the scale below a division by zero.
    const QRectF layout(QPointF(0, 0), millimetres * kLayoutDotsPerMm);
    if (layout.isEmpty() || target.isEmpty())
        return;
    // The layout scaled to fill the target without stretching, centred in it.
    const double scale = std::min(target.width() / layout.width(), target.height() / layout.height());
    const QSizeF drawn = layout.size() * scale;
    painter.save();
    painter.translate(target.left() + (target.width() - drawn.width()) / 2, target.top() + (target.height() - drawn.height()) / 2);
    painter.scale(scale, scale);
    painter.fillRect(layout, Qt::white);
    // ChartDrawing keeps a reference to the content, so it lives only for this statement.
    ChartDrawing(content, layout).draw(painter);
    painter.restore();
}

QImage image(const ChartContent& content, const QSizeF& millimetres, int dotsPerInch)
{
    // Rounded to whole pixels: 100 mm at 192 dots an inch gives 756.
    const QSize pixels = (millimetres * dotsPerInch / 25.4).toSize();
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Stored per metre, as QImage wants it, so programs can show the picture at its size in
    // millimetres: 192 an inch is 7559.
    const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&picture);
    // Rounding may change the proportions slightly; draw then centres the chart and the white fill
    // covers the strip left over.
    draw(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), millimetres, content);
    painter.end();
    return picture;
}

void writePng(const QString& path, const ChartContent& content, const QSizeF& millimetres)
{
    // 192 is twice the layout's 96, so a layout dot spans about two pixels each way.
    if (!image(content, millimetres, 192).save(path, "PNG"))
        throw AppError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
}

void writePdf(const QString& path, const ChartContent& content)
{
    Printing::writePdf(path, content.title, [&content](QPrinter& printer) { drawOnPrinter(printer, content); });
}

bool print(const ChartContent& content)
{
    return Printing::printWithoutDialog(content.title, [&content](QPrinter& printer) { drawOnPrinter(printer, content); });
}

} // namespace ChartPicture
