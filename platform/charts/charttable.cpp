// SPDX-License-Identifier: GPL-2.0-or-later
#include "charttable.h"

#include "guardedapplication.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <numeric>

namespace ChartFigures {

namespace {

// Every series, bars first, as the legend lists them.
QVector<const ChartSeries*> allSeries(const ChartContent& content)
{
    // The pointers refer into `content`'s own lists, so they hold only while `content` is alive
    // and its series are left unchanged.
    QVector<const ChartSeries*> all;
    for (const ChartSeries& series : content.bars)
        all << &series;
    for (const ChartSeries& series : content.lines)
        all << &series;
    return all;
}

// Cells follow the order of allSeries(), the same order figures() uses, which keeps each heading
// over its own column. The unit is added in brackets only when the content has one; without a
// category name the first column is headed 类别.
QStringList heading(const ChartContent& content)
{
    QStringList row{content.categoryName.isEmpty() ? QStringLiteral("类别") : content.categoryName};
    for (const ChartSeries* series : allSeries(content))
        row << (content.unit.isEmpty() ? series->name : QStringLiteral("%1（%2）").arg(series->name, content.unit));
    return row;
}

// Row `row` (a category, or the totals after the last) as `text` writes each value.
template <typename Text>
QStringList figures(const ChartContent& content, int row, Text text)
{
    // The index one past the last category stands for the totals: with 3 categories, rows 0 to 2
    // are categories and row 3 is 合计.
    const bool totals = row == content.categories.size();
    QStringList cells{totals ? QStringLiteral("合计") : content.categories.value(row)};
    // A series with fewer values than there are categories yields a default value here instead of
    // an access past its end.
    for (const ChartSeries* series : allSeries(content))
        cells << text(totals ? ChartContent::total(*series) : series->values.value(row));
    return cells;
}

} // namespace

QVector<QStringList> rows(const ChartContent& content)
{
    QVector<QStringList> table{heading(content)};
    // An empty content gives the heading alone, without a totals row. The table therefore has a
    // first row in every case, which the dialog relies on for its column count and labels.
    if (content.isEmpty())
        return table;
    for (int row = 0; row <= content.categories.size(); ++row)
        table << figures(content, row, [&content](double value) { return content.valueText(value); });
    return table;
}

QString tsv(const ChartContent& content, const QVector<int>& chosen)
{
    QStringList lines{heading(content).join(u'\t')};
    // Indices outside the categories and the totals row are skipped. The others are written in the
    // order given, duplicates included, so a caller that wants table order must sort first.
    for (int row : chosen)
        if (!content.isEmpty() && row >= 0 && row <= content.categories.size())
            lines << figures(content, row, [&content](double value) {
                         // QString::number ignores the locale: 1234.5 with two decimals becomes
                         // 1234.50, with no thousands separator.
                         return QString::number(value, 'f', content.decimals);
                     }).join(u'\t');
    return lines.join(u'\n') + u'\n';
}

} // namespace ChartFigures

namespace {

// The table of figures, which copies what is chosen in it with Ctrl+C.
class FiguresTable : public QTableWidget {
public:
    FiguresTable(std::function<void()> copy, QWidget* parent) : QTableWidget(parent), m_copy(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Taken before the base class sees the key, because the item view's own handling of Copy
        // puts just the current cell's text on the clipboard.
        if (event->matches(QKeySequence::Copy)) {
            runGuarded(m_copy);
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_copy;
};

} // namespace

// Keeps its own copy of the content, so what is copied later matches the table even if the
// caller's content changes meanwhile.
ChartTableDialog::ChartTableDialog(const ChartContent& content, QWidget* parent) : QDialog(parent), m_content(content)
{
    setObjectName(QStringLiteral("ChartTable"));
    setWindowTitle(QStringLiteral("%1 数据表").arg(content.title));

    const QVector<QStringList> rows = ChartFigures::rows(content);
    m_table = new FiguresTable([this] { copySelected(); }, this);
    m_table->setObjectName(QStringLiteral("Figures"));
    m_table->setAccessibleName(QStringLiteral("%1数据表").arg(content.title));
    m_table->setAccessibleDescription(content.description());
    m_table->setColumnCount(int(rows.first().size()));
    m_table->setHorizontalHeaderLabels(rows.first());
    // The heading goes into the header, not into a row. Table row r thus shows rows[r + 1], and r
    // is also the index that tsv() expects.
    m_table->setRowCount(int(rows.size()) - 1);
    for (int row = 1; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column) {
            auto* item = new QTableWidgetItem(rows[row][column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row - 1, column, item);
        }
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setTabKeyNavigation(false);
    m_table->resizeColumnsToContents();
    // Gives the keyboard a starting cell without selecting it. With nothing selected, Ctrl+C right
    // after opening copies the whole table.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copyButton = buttons->addButton(QStringLiteral("复制全部(&A)"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("CopyAll"));
    // Without this, Enter pressed in the table could trigger a button, as buttons in a dialog are
    // auto-default unless told otherwise.
    copyButton->setAutoDefault(false);
    QPushButton* closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("Close"));
    closeButton->setAutoDefault(false);
    connectGuarded(copyButton, &QPushButton::clicked, this, [this] { copyAll(); });
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);

    // As wide as the figures, as tall as they need up to a screenful of rows.
    int width = 2 * m_table->frameWidth() + 24;
    for (int column = 0; column < m_table->columnCount(); ++column)
        width += m_table->columnWidth(column);
    const int height = m_table->horizontalHeader()->sizeHint().height()
                       + m_table->verticalHeader()->defaultSectionSize() * std::min(m_table->rowCount(), 16) + 80;
    // With a 25-dot header and 30-dot rows, 5 rows ask for 25 + 150 + 80 = 255 dots. 16 or more
    // ask for 585 and are cut to 560, the rest being reached by scrolling.
    resize(std::clamp(width, 320, 720), std::clamp(height, 200, 560));
    m_table->setFocus();
}

void ChartTableDialog::copySelected() const
{
    QVector<int> chosen;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        chosen << index.row();
    if (chosen.isEmpty()) {
        copyAll();
        return;
    }
    // The selection model lists rows in the order of its selection ranges, not from top to bottom,
    // so they are sorted to match the table.
    std::sort(chosen.begin(), chosen.end());
    QGuiApplication::clipboard()->setText(ChartFigures::tsv(m_content, chosen));
}

void ChartTableDialog::copyAll() const
{
    QVector<int> every(m_table->rowCount());
    // Row count includes the totals row, so the indices run through 合计. For an empty content the
    // list is empty and tsv() gives the heading alone.
    std::iota(every.begin(), every.end(), 0);
    QGuiApplication::clipboard()->setText(ChartFigures::tsv(m_content, every));
}
