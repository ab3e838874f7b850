// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QTableWidget;

// A chart's figures as a table: what a screen reader reads cell by cell and what a clerk copies
// into a spreadsheet.
namespace ChartFigures {

// A heading row (what the categories are, then each series with its unit), a row per category,
// and the series' totals (合计) last; values as the chart's tooltips give them.
QVector<QStringList> rows(const ChartContent& content);

// The heading row and the rows `chosen` (indices into rows() less the heading: categories, then
// 合计), tab-separated, a line each. Numbers are written without grouping, so a spreadsheet takes
// them as numbers whatever its language.
QString tsv(const ChartContent& content, const QVector<int>& chosen);

} // namespace ChartFigures

// The small window of a chart's figures: the table, 复制全部 and 关闭. Ctrl+C in the table copies
// the selected rows (every row when none is selected) with the heading row, as TSV.
class ChartTableDialog : public QDialog {
    Q_OBJECT
public:
    ChartTableDialog(const ChartContent& content, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    void copySelected() const;
    void copyAll() const;

private:
    ChartContent m_content;
    QTableWidget* m_table;
};
