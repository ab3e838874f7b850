// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <cstdint>
#include <functional>

class DataGrid;

// The totals row under a grid of money: "合计" under the first visible column and the sum of each
// amount column under that column, following the grid's column widths and scrolling. The sums are
// made once per change of the rows, in whole 分; painting only draws the texts.
class GridTotals : public QWidget {
    Q_OBJECT
public:
    // A stored cell in 分; throws for a cell that is no amount.
    using AmountOf = std::int64_t (*)(const QVariant& stored);
    using AmountText = QString (*)(std::int64_t fen);

    GridTotals(DataGrid* grid, const QStringList& amountFields, AmountOf amountOf, AmountText amountText);

    // What the strip shows under a column of the grid: a sum, "(未知)", "合计" or nothing.
    QString textUnder(int column) const { return m_texts.value(column); }
    // The first visible column that holds no amount: where "合计" stands.
    int labelColumn() const;
    // Whether any column of the grid is one of the amount fields: a grid showing other rows
    // (another book in the same grid) has no totals row.
    bool sumsAnything() const { return m_sums; }
    // Which rows of the dataset count (by default every row): a list may show rows no sum holds.
    void setRowCounted(std::function<bool(int row)> counted);
    void recount();

    QSize sizeHint() const override;

signals:
    void sumsAnythingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
    QStringList m_amountFields;
    AmountOf m_amountOf;
    AmountText m_amountText;
    std::function<bool(int row)> m_counted;
    bool m_sums = false;
    QVector<QString> m_texts; // by the grid's column; empty under a column that is summed by no one
};
