// SPDX-License-Identifier: GPL-2.0-or-later
#include "reportpainter.h"

#include "errors.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QtMath>
#include <algorithm>
#include <cmath>

// Draws prepared pages, laid out in millimetres, on a QPrinter in device dots. paintReport gives
// the printer the first page's paper, starts the painter, then reports progress, switches paper
// and paints page by page through one PagePainter, which holds the dots-per-millimetre scale.
// pageLayoutOf decides paper and orientation: a page 297 by 210 becomes 210 by 297 paper in
// landscape, while a square page stays portrait. Within a page, texts, lines and pictures come
// first and the stamp last, so that it lies over them.
QPageLayout pageLayoutOf(const PreparedPage& page)
{
    // A wide page is portrait paper turned to landscape, as printer drivers expect it.
    const QSizeF size = page.size;
    const bool wide = size.width() > size.height();
    const QPageSize paper(wide ? size.transposed() : size, QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    return QPageLayout(paper, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

namespace {

void usePaperOf(QPrinter& printer, const PreparedPage& page)
{
    const QPageLayout wanted = pageLayoutOf(page);
    if (!printer.pageLayout().isEquivalentTo(wanted))
        printer.setPageLayout(wanted);
}

class PagePainter {
public:
    PagePainter(QPainter& painter, double dotsPerMm) : m_painter(painter), m_scale(dotsPerMm) {}

    void paint(const PreparedPage& page)
    {
        for (const ReportText& text : page.texts)
            paintText(text);
        for (const ReportLine& line : page.lines)
            paintLine(line.line, line.width);
        for (const ReportPicture& picture : page.pictures) {
            if (!picture.draw)
                continue;
            // A picture's drawing may change pen, font or transform; saving keeps that from what
            // is drawn after it.
            m_painter.save();
            picture.draw(m_painter, at(picture.rect), picture.rect.size());
            m_painter.restore();
        }
        if (!page.stamp.isEmpty())
            paintStamp(page.stamp, page.size);
    }

private:
    QPointF at(const QPointF& mm) const { return mm * m_scale; }
    QRectF at(const QRectF& mm) const { return QRectF(at(mm.topLeft()), at(mm.bottomRight())); }

    void paintLine(const QLineF& mm, double width)
    {
        QPen pen(Qt::black, width * m_scale);
        // Square caps reach half a line width past both ends, which closes the corners where frame
        // sides meet.
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
        m_painter.drawLine(QLineF(at(mm.p1()), at(mm.p2())));
    }

    void paintText(const ReportText& text)
    {
        const QRectF box = text.rect;
        const ReportFrame& frame = text.frame;
        if (frame.top)
            paintLine(QLineF(box.topLeft(), box.topRight()), frame.width);
        if (frame.bottom)
            paintLine(QLineF(box.bottomLeft(), box.bottomRight()), frame.width);
        if (frame.left)
            paintLine(QLineF(box.topLeft(), box.bottomLeft()), frame.width);
        if (frame.right)
            paintLine(QLineF(box.topRight(), box.bottomRight()), frame.width);
        // Comes after the frame, so an empty cell still shows its borders.
        if (text.text.isEmpty())
            return;
        // Text keeps a little air from its frame.
        const double pad = frame.any() ? 1.0 : 0.3;
        const QRectF inner = at(box.adjusted(pad, 0.2, -pad, -0.2));
        m_painter.setFont(text.font());
        m_painter.setPen(text.color);
        m_painter.save();
        // Allows one millimetre above and below so that tall glyphs are not cut in a tight box,
        // while text that is too wide is cut at the sides.
        m_painter.setClipRect(inner.adjusted(0, -m_scale, 0, m_scale));
        const int flags = int(text.alignment) | (text.wordWrap ? Qt::TextWordWrap : 0);
        m_painter.drawText(inner, flags, text.text);
        m_painter.restore();
    }

    // Along the page's rising diagonal, as large as the page holds it whole, in see-through red:
    // what lies under it stays readable, and no copy passes for the original.
    void paintStamp(const QString& stamp, const QSizeF& pageMm)
    {
        const QSizeF page = pageMm * m_scale;
        const double angle = std::atan2(page.height(), page.width());
        QFont font(QStringLiteral("宋体"));
        font.setBold(true);
        font.setPixelSize(1000);
        const QFontMetricsF reference(font, m_painter.device());
        // Measured at 1000 pixels and scaled afterwards. Turned text of width w and height h needs
        // w cos + h sin across and w sin + h cos down. On a page of 3000 by 4000 dots cos is 0.6
        // and sin 0.8, so text 2000 by 1000 needs 2000 by 2200; the tighter ratio is 1.5, and 0.85
        // of it gives about 1275 pixels.
        const double width = reference.horizontalAdvance(stamp);
        const double height = reference.height();
        // The turned text's bounding box keeps a margin inside the page.
        const double scale = 0.85 * std::min(page.width() / (width * std::cos(angle) + height * std::sin(angle)),
                                             page.height() / (width * std::sin(angle) + height * std::cos(angle)));
        font.setPixelSize(std::max(1, int(1000 * scale)));
        m_painter.save();
        m_painter.translate(page.width() / 2, page.height() / 2);
        // Qt turns clockwise for positive angles, so the minus makes the text rise to the right.
        m_painter.rotate(-qRadiansToDegrees(angle));
        m_painter.setFont(font);
        m_painter.setPen(QColor(200, 0, 0, 96));
        const QSizeF size(width * scale, height * scale);
        m_painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), Qt::AlignCenter | Qt::TextDontClip,
                           stamp);
        m_painter.restore();
    }

    QPainter& m_painter;
    double m_scale;
};

} // namespace

void paintReport(QPrinter& printer, const QVector<PreparedPage>& pages, const WorkStep& step)
{
    if (pages.isEmpty())
        return;
    // Puts the origin at the paper's corner, from which page positions are measured.
    printer.setFullPage(true);
    usePaperOf(printer, pages.first());
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("无法在打印机 %1 上打印").arg(printer.printerName()));
    painter.setRenderHint(QPainter::Antialiasing);
    // At 600 dots per inch this is about 23.6 dots per millimetre.
    PagePainter pagePainter(painter, printer.resolution() / 25.4);
    try {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (step)
                step(i, pages.size());
            if (i > 0) {
                // New paper takes effect with the next newPage, so it must be set first.
                usePaperOf(printer, pages[i]);
                printer.newPage();
            }
            pagePainter.paint(pages[i]);
        }
    } catch (...) {
        // A PDF printer cannot drop what it wrote: its file goes (Printing::writePdf).
        printer.abort();
        throw;
    }
    painter.end();
}
