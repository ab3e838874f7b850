#include "textprintout.h"

#include "printing.h"

#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

namespace TextPrintout {

QFont songFont(qreal points)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    return font;
}

namespace {

void fill(QTextDocument& document, const QStringList& lines, const QFont& font)
{
    document.setDefaultFont(font);
    document.setPlainText(lines.join(QLatin1Char('\n')));
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
}

Printing::Draw drawing(QTextDocument& document)
{
    return [&document](QPrinter& printer) {
        // Paper of a size of its own is the receipt's, left on the printer by its last print;
        // a list goes on A4.
        if (printer.pageLayout().pageSize().id() == QPageSize::Custom)
            printer.setPageSize(QPageSize(QPageSize::A4));
        // A document with a page size of its own is printed page by page as laid out, without
        // the margins and page numbers QTextDocument adds to an unpaginated one. Its units are
        // points at the screen's 96 dots per inch.
        const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(page.size() * 96.0 / 72.0);
        document.print(&printer);
    };
}

} // namespace

bool print(const QStringList& lines, const QFont& font, const QString& documentName)
{
    QTextDocument document;
    fill(document, lines, font);
    return Printing::printWithoutDialog(documentName, drawing(document));
}

void writePdf(const QString& path, const QStringList& lines, const QFont& font, const QString& documentName)
{
    QTextDocument document;
    fill(document, lines, font);
    Printing::writePdf(path, documentName, drawing(document));
}

} // namespace TextPrintout
