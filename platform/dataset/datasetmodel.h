// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dataset.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// Feeds a grid from a dataset: chosen columns with titles, widths and pick lists, and writes
// typed cells into the edit buffer when the data source allows it.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;        // the field name when empty
        int width = 0;        // 0: the grid's default
        QStringList pickList; // offered in a drop-down editor; typing other text stays allowed
        bool readOnly = false;
    };

    explicit DatasetTableModel(DataSource* source, QObject* parent = nullptr);

    // Empty list: every field of the dataset, in its order.
    void setColumns(const QVector<Column>& columns);
    const QVector<Column>& columns() const { return m_columns; }
    int fieldOf(int column) const;
    void setReadOnly(bool readOnly);
    DataSource* dataSource() const { return m_source; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A value as the grid and bound edits show it (dates in the program's short date format).
    static QString displayText(const QVariant& value, Dataset::FieldType type);

private:
    void rebuildColumns();

    DataSource* m_source;
    QVector<Column> m_requested;
    QVector<Column> m_columns;
    QVector<int> m_fields;
    bool m_readOnly = false;
};
