// SPDX-License-Identifier: GPL-2.0-or-later
#include "reportlayout.h"

#include "textreplace.h"

#include "dataset.h"
#include "dateformat.h"
#include "errors.h"

#include <QDateTime>
#include <QRegularExpression>

// Flows the bands of a report template onto prepared pages, replacing bracketed expressions by
// values on the way. prepareReport runs one Layout over the template pages: addPage moves a
// cursor, m_y, down the paper, and makeRoom closes a page and opens the next when a band would
// cross m_bottom. place copies a band's objects to the last page, with expand and lookup filling
// in their text through reportValueText. Page numbers wait for result, which must come after the
// last addPage because the total is unknown until then.
QString reportValueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return ShortDate::toText(value.toDate());
    case QMetaType::QDateTime: return ShortDate::toText(value.toDateTime().date());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Plain digits: no exponent, no thousands separator, no trailing zeros.
        QString text = QString::number(value.toDouble(), 'f', 6);
        // 12.500000 becomes 12.5, and 3.000000 becomes "3." with the point cut next. The six fixed
        // decimals put a point in the text, so the zeros of a whole number such as 100 are not
        // eaten.
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        // -0.0000001 rounds to -0.000000 and is trimmed to -0.
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    default: return value.toString();
    }
}

namespace {

const QString pageVariable = QStringLiteral("[PAGE#]");
const QString totalPagesVariable = QStringLiteral("[TOTALPAGES#]");

class Layout {
public:
    Layout(const ReportDatasets& datasets, const WorkStep& step) : m_datasets(datasets), m_step(step) {}

    void addPage(const ReportPage& page, const QSizeF& paperSize)
    {
        m_page = &page;
        m_size = paperSize.isValid() ? paperSize : page.size;
        const ReportBand* footer = page.band(BandKind::PageFooter);
        // Lowest point the bands above the footer may reach: paper 297 high with a bottom margin
        // of 10 and a footer of 7 gives 280.
        m_bottom = m_size.height() - page.margins.bottom() - (footer ? footer->height : 0);

        startPage(page.band(BandKind::Title));
        if (const ReportBand* data = page.band(BandKind::Data)) {
            const Dataset* dataset = datasetNamed(data->dataset);
            if (!dataset)
                throw AppError(QStringLiteral("报表的数据源 %1 未设置").arg(data->dataset));
            // With no rows the page still gets its title, header, summary and footer, where the
            // template has them.
            const int rows = dataset->recordCount();
            for (int row = 0; row < rows; ++row) {
                if (m_step)
                    m_step(row, rows);
                makeRoom(data->height);
                place(*data, dataset, row);
            }
        }
        if (const ReportBand* summary = page.band(BandKind::Summary)) {
            makeRoom(summary->height);
            place(*summary, nullptr, -1);
        }
        finishPage();
    }

    QVector<PreparedPage> result()
    {
        // Numbering runs on through the template pages: if the first makes 3 pages and the second
        // 1, the last reads 4 of 4.
        const QString total = QString::number(m_pages.size());
        for (qsizetype i = 0; i < m_pages.size(); ++i)
            for (ReportText& text : m_pages[i].texts)
                text.text.replace(pageVariable, QString::number(i + 1)).replace(totalPagesVariable, total);
        return m_pages;
    }

private:
    const Dataset* datasetNamed(const QString& name) const
    {
        for (const auto& [n, dataset] : m_datasets)
            if (n == name)
                return dataset;
        return nullptr;
    }

    // The title, given on the first page only, stands above the page header.
    void startPage(const ReportBand* title = nullptr)
    {
        m_pages << PreparedPage{m_size, {}, {}, {}, {}};
        m_y = m_page->margins.top();
        m_rowsOnPage = false;
        if (title)
            place(*title, nullptr, -1);
        if (const ReportBand* header = m_page->band(BandKind::PageHeader))
            place(*header, nullptr, -1);
    }

    void finishPage()
    {
        if (const ReportBand* footer = m_page->band(BandKind::PageFooter)) {
            m_y = m_bottom;
            place(*footer, nullptr, -1);
        }
    }

    // A band that does not fit goes to a new page; one taller than a whole page is placed anyway.
    void makeRoom(double height)
    {
        // With m_bottom at 280 and rows 5 high starting at 30, the 50th row ends exactly at 280
        // and stays; the 51st moves on. The small tolerance keeps rounding in the summed heights
        // from pushing out a row that just fits. The m_rowsOnPage test keeps an oversized band
        // from leaving behind a page with nothing but its header.
        if (m_y + height > m_bottom + 1e-6 && m_rowsOnPage) {
            finishPage();
            startPage();
        }
    }

    void place(const ReportBand& band, const Dataset* rowSource, int row)
    {
        const QPointF origin(m_page->margins.left(), m_y);
        PreparedPage& page = m_pages.last();
        // Loops over copies, because the template's band may be placed again for later rows and
        // must keep its expressions and positions.
        for (ReportText text : band.texts) {
            text.rect.translate(origin);
            text.text = expand(text.text, rowSource, row);
            page.texts << text;
        }
        for (ReportLine line : band.lines) {
            line.line.translate(origin);
            page.lines << line;
        }
        for (ReportPicture picture : band.pictures) {
            picture.rect.translate(origin);
            page.pictures << picture;
        }
        m_y += band.height;
        // Header and footer do not count: a fresh page holding just a header must accept the next
        // band whatever its height.
        m_rowsOnPage = m_rowsOnPage || band.kind == BandKind::Data || band.kind == BandKind::Title
                       || band.kind == BandKind::Summary;
    }

    // [field] takes the data band's row, else the current row of the first dataset holding the
    // field; [dataset.field] names the dataset. Unknown names stay as written.
    QString expand(const QString& text, const Dataset* rowSource, int row) const
    {
        // Matches the innermost brackets, so [[name]] has just its inner [name] replaced.
        static const QRegularExpression expression(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        return replaceMatches(text, expression, [&](const QRegularExpressionMatch& match) {
            const auto value = lookup(match.captured(1).trimmed(), rowSource, row);
            return value ? *value : match.captured(0);
        });
    }

    // Tries the built-in names first, then the row's own field, then dataset.field, and last the
    // datasets in order. nullopt means the name is unknown and the brackets stay; an empty string
    // is a known field without a value.
    std::optional<QString> lookup(const QString& name, const Dataset* rowSource, int row) const
    {
        if (name == u"LINE#")
            return rowSource ? std::optional(QString::number(row + 1)) : std::nullopt;
        if (name == u"COUNT#") {
            const ReportBand* data = m_page->band(BandKind::Data);
            const Dataset* dataset = data ? datasetNamed(data->dataset) : nullptr;
            return dataset ? std::optional(QString::number(dataset->recordCount())) : std::nullopt;
        }
        if (name == u"DATE#")
            return ShortDate::toText(QDate::currentDate());
        if (rowSource && rowSource->fieldIndex(name) >= 0)
            return reportValueText(rowSource->value(row, rowSource->fieldIndex(name)));
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0) {
            const Dataset* named = datasetNamed(name.left(dot));
            if (named && named->fieldIndex(name.mid(dot + 1)) >= 0)
                return currentValue(*named, name.mid(dot + 1));
        }
        for (const auto& [n, dataset] : m_datasets)
            if (dataset && dataset->fieldIndex(name) >= 0)
                return currentValue(*dataset, name);
        return std::nullopt;
    }

    static QString currentValue(const Dataset& dataset, const QString& field)
    {
        // Blank rather than unknown: the field exists, but there is no row to read.
        if (dataset.isEmpty() || dataset.currentRow() < 0)
            return {};
        return reportValueText(dataset.fieldValue(field));
    }

    // This and m_step refer to the caller's arguments, so a Layout must not outlive them.
    const ReportDatasets& m_datasets;
    const WorkStep& m_step;
    const ReportPage* m_page = nullptr;
    QSizeF m_size;
    double m_bottom = 0;
    double m_y = 0;
    bool m_rowsOnPage = false;
    QVector<PreparedPage> m_pages;
};

} // namespace

QVector<PreparedPage> prepareReport(const ReportTemplate& report, const ReportDatasets& datasets,
                                    const QSizeF& paperSize, const WorkStep& step)
{
    Layout layout(datasets, step);
    for (const ReportPage& page : report.pages)
        layout.addPage(page, paperSize);
    return layout.result();
}
