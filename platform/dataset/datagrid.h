// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "datasetmodel.h"
#include "gridtotals.h"

#include <QTableView>

// A grid on a data source: its current row is the dataset's current row, pick-list columns get a
// drop-down editor, and leaving an edited row posts it.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Binds the grid; an empty column list shows every field.
    void setDataSource(DataSource* source, const QVector<DatasetTableModel::Column>& columns = {});
    DatasetTableModel* tableModel() const { return m_model; }
    DataSource* dataSource() const { return m_model ? m_model->dataSource() : nullptr; }
    void setColumns(const QVector<DatasetTableModel::Column>& columns);
    // A read-only grid also sorts its rows by a click on a column's title (again: the other way).
    void setGridReadOnly(bool readOnly);
    void setAllColumnWidths(int width);
    // A grid of money ends in a totals row under its cells: the sum of each of these fields.
    void showTotals(const QStringList& amountFields, GridTotals::AmountOf amountOf, GridTotals::AmountText amountText);
    GridTotals* totals() const { return m_totals; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    void followDataset();
    void applyWidths();
    // The open cell editor's text goes into the edit buffer and the editor closes; a refused value
    // throws and leaves the editor open on its cell.
    void collectEditor();
    // A cancelled row takes no typed cell with it.
    void dropEditor();
    QWidget* openEditor() const;
    void sortByHeader(int section, Qt::SortOrder order);

    DatasetTableModel* m_model = nullptr;
    bool m_syncing = false;
    bool m_collecting = false;
    GridTotals* m_totals = nullptr;
};
