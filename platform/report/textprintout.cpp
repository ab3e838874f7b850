// SPDX-License-Identifier: GPL-2.0-or-later
#include "textprintout.h"

#include "errors.h"
#include "printing.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextImageFormat>
#include <QUrl>

namespace TextPrintout {

QFont songFont(qreal points)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    return font;
}

namespace {

const QUrl kPictureName(QStringLiteral("picture://1"));

void fill(QTextDocument& document, const QStringList& lines, const QFont& font, const QImage& picture)
{
    document.setDefaultFont(font);
    document.setPlainText(lines.join(QLatin1Char('\n')));
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
    if (!picture.isNull())
        document.addResource(QTextDocument::ImageResource, kPictureName, picture);
}

// What QTextDocument::print does with a document of a page size of its own, page by page, so that
// `step` hears of each page.
void printPages(QTextDocument& document, QPrinter& printer, const WorkStep& step)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("无法在打印机 %1 上打印").arg(printer.printerName()));
    const QSizeF page = document.pageSize();
    painter.scale(printer.width() / page.width(), printer.height() / page.height());
    QAbstractTextDocumentLayout::PaintContext context;
    // Not the system palette's text colour, white in some desktop themes.
    context.palette.setColor(QPalette::Text, Qt::black);
    const int pages = document.pageCount();
    try {
        for (int i = 0; i < pages; ++i) {
            if (step)
                step(i, pages);
            if (i > 0)
                printer.newPage();
            const QRectF shown(0, i * page.height(), page.width(), page.height());
            painter.save();
            painter.translate(0, -shown.top());
            painter.setClipRect(shown);
            context.clip = shown;
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    } catch (...) {
        printer.abort();
        throw;
    }
}

Printing::Draw drawing(QTextDocument& document, const QImage& picture, const WorkStep& step)
{
    return [&document, &picture, &step](QPrinter& printer) {
        // Paper of a size of its own is the receipt's, left on the printer by its last print;
        // a list goes on A4.
        if (printer.pageLayout().pageSize().id() == QPageSize::Custom)
            printer.setPageSize(QPageSize(QPageSize::A4));
        // A document with a page size of its own is printed page by page as laid out, without
        // the margins and page numbers QTextDocument adds to an unpaginated one. Its units are
        // points at the screen's 96 dots per inch.
        const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(page.size() * 96.0 / 72.0);
        if (!picture.isNull()) {
            // In the document's units (96 per inch), at most the page's width.
            const double inches = picture.dotsPerMeterX() > 0 ? picture.width() / (picture.dotsPerMeterX() * 0.0254) : 0;
            const double width = std::min(inches > 0 ? inches * 96 : double(picture.width()), document.pageSize().width());
            QTextImageFormat image;
            image.setName(kPictureName.toString());
            image.setWidth(width);
            image.setHeight(width * picture.height() / picture.width());
            QTextCursor end(&document);
            end.movePosition(QTextCursor::End);
            end.insertBlock();
            end.insertImage(image);
        }
        printPages(document, printer, step);
    };
}

} // namespace

bool print(const QStringList& lines, const QFont& font, const QString& documentName, const QImage& picture,
           const WorkStep& step)
{
    QTextDocument document;
    fill(document, lines, font, picture);
    return Printing::printWithoutDialog(documentName, drawing(document, picture, step));
}

void writePdf(const QString& path, const QStringList& lines, const QFont& font, const QString& documentName,
              const WorkStep& step)
{
    QTextDocument document;
    fill(document, lines, font, {});
    const QImage none;
    Printing::writePdf(path, documentName, drawing(document, none, step));
}

} // namespace TextPrintout
