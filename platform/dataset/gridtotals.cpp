// SPDX-License-Identifier: GPL-2.0-or-later
#include "gridtotals.h"

#include "datagrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <optional>

GridTotals::GridTotals(DataGrid* grid, const QStringList& amountFields, AmountOf amountOf, AmountText amountText)
    : QWidget(grid), m_grid(grid), m_amountFields(amountFields), m_amountOf(amountOf), m_amountText(amountText)
{
    setObjectName(QStringLiteral("totals"));
    setAccessibleName(QStringLiteral("合计"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    // The rows as the grid has them: read, closed or sorted (a reset, new columns too), one added
    // or removed, one changed (typed into, posted).
    const DatasetTableModel* model = grid->tableModel();
    connect(model, &QAbstractItemModel::modelReset, this, &GridTotals::recount);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridTotals::recount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridTotals::recount);
    connect(grid->dataSource()->dataset(), &Dataset::rowChanged, this, &GridTotals::recount);
    // Where the columns stand changes nothing in the sums, only where they are drawn.
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    recount();
}

int GridTotals::labelColumn() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = header->visualIndexAt(0); visual >= 0 && visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && m_texts.value(column).isEmpty())
            return column;
    }
    return -1;
}

void GridTotals::setRowCounted(std::function<bool(int row)> counted)
{
    m_counted = std::move(counted);
    recount();
}

void GridTotals::recount()
{
    const DatasetTableModel* model = m_grid->tableModel();
    const Dataset* d = model->dataSource()->dataset();
    m_texts = QVector<QString>(model->columnCount());
    QStringList said;
    for (int column = 0; column < model->columnCount(); ++column) {
        const int field = model->fieldOf(column);
        if (field < 0 || !m_amountFields.contains(model->columns()[column].field))
            continue;
        // Whole 分 added up: no sum of doubles drifts by a 分. An empty cell adds nothing (a row
        // being typed has no amount yet); any other cell that is no amount leaves the sum unknown.
        std::optional<std::int64_t> fen = 0;
        for (int row = 0; row < d->recordCount() && fen; ++row) {
            if (m_counted && !m_counted(row))
                continue;
            const QVariant stored = d->value(row, field);
            if (stored.isNull())
                continue;
            try {
                *fen += m_amountOf(stored);
            } catch (...) {
                fen.reset();
            }
        }
        m_texts[column] = fen ? m_amountText(*fen) : QStringLiteral("(未知)");
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        said << title + QStringLiteral("：") + m_texts[column];
    }
    if (m_sums != !said.isEmpty()) {
        m_sums = !said.isEmpty();
        emit sumsAnythingChanged();
    }
    setAccessibleDescription(said.join(QStringLiteral("，")));
    update();
}

QSize GridTotals::sizeHint() const
{
    return {0, m_grid->verticalHeader()->defaultSectionSize()};
}

void GridTotals::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The strip starts where the grid's cells start, so a column's x is the same in both.
    const int label = labelColumn();
    for (int column = 0; column < m_texts.size(); ++column) {
        const bool isLabel = column == label;
        if ((m_texts[column].isEmpty() && !isLabel) || m_grid->isColumnHidden(column))
            continue;
        const QRect cell(m_grid->columnViewportPosition(column), 0, m_grid->columnWidth(column), height());
        if (cell.right() < 0 || cell.left() > width())
            continue;
        const QRect inner = cell.adjusted(4, 0, -4, 0);
        if (isLabel) // in the part of its column still in sight
            painter.drawText(inner.adjusted(std::max(-cell.left(), 0), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("合计"));
        else
            painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, m_texts[column]);
    }
}
