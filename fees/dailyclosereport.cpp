// SPDX-License-Identifier: GPL-2.0-or-later
#include "dailyclosereport.h"

#include "chinesefonts.h"
#include "money.h"
#include "reportpainter.h"

#include <QFontMetricsF>
#include <QImage>

namespace DailyCloseReport {

namespace {

// A4 portrait, in millimetres.
constexpr QSizeF kPaper{210, 297};
constexpr double kLeft = 15;
constexpr double kTop = 15;
constexpr double kWidth = 180;
constexpr double kFooterTop = 297 - 15; // the page number's line
constexpr double kRow = 7;
constexpr double kBodySize = 10;

struct Column {
    const char16_t* name;
    double width;
    Qt::Alignment alignment;
};
// 经手人, 费别, 笔数, 金额, 收据号: counts and money to the right, as figures are added up.
constexpr Column kColumns[] = {{u"经手人", 42, Qt::AlignLeft},
                               {u"费别", 30, Qt::AlignLeft},
                               {u"笔数", 16, Qt::AlignRight},
                               {u"金额", 30, Qt::AlignRight},
                               {u"收据号", 62, Qt::AlignLeft}};
constexpr int kCountColumn = 2;
constexpr int kMoneyColumn = 3;

double columnLeft(int column)
{
    double x = kLeft;
    for (int c = 0; c < column; ++c)
        x += kColumns[c].width;
    return x;
}

ReportText textAt(const QRectF& box, const QString& content, Qt::Alignment alignment = Qt::AlignLeft,
                  double size = kBodySize, bool bold = false)
{
    ReportText text;
    text.rect = box;
    text.text = content;
    text.alignment = alignment | Qt::AlignVCenter;
    text.pointSize = size;
    text.bold = bold;
    text.wordWrap = false;
    return text;
}

ReportText cell(int column, double y, const QString& content, bool bold = false)
{
    ReportText text = textAt(QRectF(columnLeft(column), y, kColumns[column].width, kRow), content,
                             kColumns[column].alignment, kBodySize, bold);
    text.frame = {true, true, true, true, 0.2};
    return text;
}

// Splits the items of a list into lines no wider than `width` millimetres at `size` points, each
// line led by `lead`, items joined by 、 and never split.
QStringList linesOf(const QString& lead, const QStringList& items, double width, double size)
{
    // Measured on a page of 10 dots per millimetre, as a printer would.
    QImage page(1, 1, QImage::Format_Mono);
    page.setDotsPerMeterX(10'000);
    page.setDotsPerMeterY(10'000);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(size);
    const QFontMetricsF metrics(font, &page);
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) / 10 <= width * 0.95; };
    QStringList lines;
    QString line = lead;
    bool lineHasItem = false;
    for (const QString& item : items) {
        const QString longer = lineHasItem ? line + u'、' + item : line + item;
        if (lineHasItem && !fits(longer)) {
            lines << line + u'、';
            line = QString(lead.size(), u'　') + item; // continued lines stand under the first item
        } else
            line = longer;
        lineHasItem = true;
    }
    lines << line;
    return lines;
}

// Pages filled from the top down; a block that does not fit above the page number goes to the
// next page.
class Pages {
public:
    Pages() { newPage(); }

    double y() const { return m_y; }
    // Room for `height` more millimetres, on a new page when this one is full.
    void need(double height)
    {
        if (m_y + height > kFooterTop - 2)
            newPage();
    }
    void add(const ReportText& text) { m_pages.back().texts.append(text); }
    void advance(double height) { m_y += height; }
    // What each further page starts with (the table's header while the table runs).
    void repeatOnNewPages(std::function<void(Pages&)> header) { m_onNewPage = std::move(header); }

    QVector<PreparedPage> finish()
    {
        for (qsizetype i = 0; i < m_pages.size(); ++i)
            m_pages[i].texts.append(textAt(QRectF(kLeft, kFooterTop, kWidth, 6),
                                           QStringLiteral("第%1页  共%2页").arg(i + 1).arg(m_pages.size()),
                                           Qt::AlignHCenter, 9));
        return m_pages;
    }

private:
    void newPage()
    {
        PreparedPage page;
        page.size = kPaper;
        m_pages.append(page);
        m_y = kTop;
        if (m_onNewPage && m_pages.size() > 1)
            m_onNewPage(*this);
    }

    QVector<PreparedPage> m_pages;
    double m_y = kTop;
    std::function<void(Pages&)> m_onNewPage;
};

void tableHeader(Pages& pages)
{
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        ReportText head = cell(c, pages.y(), QString::fromUtf16(kColumns[c].name), true);
        head.alignment = Qt::AlignCenter;
        pages.add(head);
    }
    pages.advance(kRow);
}

// A row of the table whose money stands in the 金额 column: the label spans the columns before it.
void moneyRow(Pages& pages, const QString& label, const QString& money, bool bold)
{
    pages.need(kRow);
    ReportText name = textAt(QRectF(kLeft, pages.y(), columnLeft(kMoneyColumn) - kLeft, kRow), label, Qt::AlignRight,
                             kBodySize, bold);
    name.frame = {true, true, true, true, 0.2};
    pages.add(name);
    pages.add(cell(kMoneyColumn, pages.y(), money, bold));
    pages.add(cell(kMoneyColumn + 1, pages.y(), QString()));
    pages.advance(kRow);
}

void listLines(Pages& pages, const QString& lead, const QStringList& items)
{
    constexpr double kLine = 6;
    for (const QString& line : linesOf(lead, items, kWidth, kBodySize)) {
        pages.need(kLine);
        pages.add(textAt(QRectF(kLeft, pages.y(), kWidth, kLine), line));
        pages.advance(kLine);
    }
}

} // namespace

QVector<PreparedPage> pages(const Sheet& sheet, const QDateTime& printedAt)
{
    const DailyClose::Totals& totals = sheet.totals;
    Pages pages;
    if (!sheet.company.isEmpty()) {
        pages.add(textAt(QRectF(kLeft, pages.y(), kWidth, 8), sheet.company, Qt::AlignHCenter, 13));
        pages.advance(8);
    }
    pages.add(textAt(QRectF(kLeft, pages.y(), kWidth, 12), QStringLiteral("日结单"), Qt::AlignHCenter, 20, true));
    pages.advance(14);
    pages.add(textAt(QRectF(kLeft, pages.y(), kWidth * 0.7, kRow), QStringLiteral("日期：") + DailyClose::periodText(totals)));
    if (sheet.closed)
        pages.add(textAt(QRectF(kLeft + kWidth * 0.7, pages.y(), kWidth * 0.3, kRow), QStringLiteral("已关账"), Qt::AlignRight));
    pages.advance(kRow + 1);

    tableHeader(pages);
    pages.repeatOnNewPages(tableHeader);
    for (const std::vector<QStringList> rows = DailyClose::rows(totals); const QStringList& row : rows) {
        const bool total = &row == &rows.back();
        pages.need(kRow);
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            pages.add(cell(c, pages.y(), row.value(c), total));
        pages.advance(kRow);
    }
    moneyRow(pages, QStringLiteral("实收现金"), sheet.cashFen ? Money::yuanTextToTheFen(*sheet.cashFen) : QString(), false);
    moneyRow(pages, QStringLiteral("差额（实收现金 − 合计）"),
             sheet.cashFen ? Money::yuanTextToTheFen(*sheet.cashFen - totals.fen) : QString(), false);
    pages.repeatOnNewPages({});
    pages.advance(4);

    for (const DailyClose::VoidedReceipts& v : totals.voided)
        listLines(pages, QStringLiteral("作废：%1 ").arg(v.clerk.isEmpty() ? QStringLiteral("（未记录）") : v.clerk), v.numbers);
    if (!totals.gaps.isEmpty())
        listLines(pages, QStringLiteral("缺号："), totals.gaps);
    if (totals.voided.empty() && totals.gaps.isEmpty())
        listLines(pages, QStringLiteral("作废：无　缺号：无"), {});

    // The signatures and the print time stay together.
    constexpr double kClosing = 12 + kRow + 8;
    pages.need(kClosing);
    pages.advance(12);
    pages.add(textAt(QRectF(kLeft, pages.y(), kWidth / 2, kRow), QStringLiteral("经手人：________________")));
    pages.add(textAt(QRectF(kLeft + kWidth / 2, pages.y(), kWidth / 2, kRow), QStringLiteral("复核人：________________")));
    pages.advance(kRow + 2);
    pages.add(textAt(QRectF(kLeft, pages.y(), kWidth, 6),
                     QStringLiteral("打印时间：") + printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Qt::AlignRight, 9));
    return pages.finish();
}

Printing::Draw form(Sheet sheet)
{
    return [sheet = std::move(sheet)](QPrinter& printer) {
        ChineseFonts::install(); // the Song font, even where main() did not install it
        paintReport(printer, pages(sheet, QDateTime::currentDateTime()));
    };
}

} // namespace DailyCloseReport
