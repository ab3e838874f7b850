// SPDX-License-Identifier: GPL-2.0-or-later
#include "datasetmodel.h"

#include "dateformat.h"

#include <QDate>

// Presents the rows of a data source's dataset to Qt views as table cells and turns typed text
// back into field values. No cell is cached: rowCount() and data() ask the dataset at each call,
// and the model itself keeps just the column layout and a parallel list of field indexes. Dataset
// signals are translated here into model signals, so a view follows resets, inserted and removed
// rows and edits. Writing goes through setData(), which moves the dataset to the row, starts an
// edit through the data source and stores the converted text.
DatasetTableModel::DatasetTableModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
    Dataset* d = source->dataset();
    connect(d, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(d, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(d, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(d, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    connect(d, &Dataset::stateChanged, this, [this] {
        // With no rows the second index would be built from row -1, so an empty dataset sends
        // nothing.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
    });
    rebuildColumns();
}

void DatasetTableModel::setColumns(const QVector<Column>& columns)
{
    beginResetModel();
    // The request is kept apart from the resolved columns, so that a later rowsReset can resolve
    // it again against the dataset's new fields.
    m_requested = columns;
    rebuildColumns();
    endResetModel();
}

void DatasetTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// Fills m_columns and m_fields in step: entry i of both describes grid column i. It emits nothing
// itself, so once views are attached the caller must wrap it in a model reset.
void DatasetTableModel::rebuildColumns()
{
    Dataset* d = m_source->dataset();
    m_columns.clear();
    m_fields.clear();
    if (m_requested.isEmpty()) {
        for (const QString& name : d->fieldNames()) {
            m_columns << Column{name, QString(), 0, {}, false};
            m_fields << d->fieldIndex(name);
        }
        return;
    }
    for (const Column& c : std::as_const(m_requested)) {
        m_columns << c;
        m_fields << d->fieldIndex(c.field);
    }
}

int DatasetTableModel::fieldOf(int column) const
{
    // A column outside the list, including the -1 of an invalid index, gives -1. The callers rely
    // on this and test for a negative field before they index m_columns.
    return m_fields.value(column, -1);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source->dataset()->recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DatasetTableModel::displayText(const QVariant& value, Dataset::FieldType type)
{
    // Comes before the type switch, so that a null Boolean shows as blank and not as "否".
    if (value.isNull())
        return {};
    switch (type) {
    case Dataset::FieldType::Date:
        return value.typeId() == QMetaType::QDate ? ShortDate::toText(value.toDate()) : value.toString();
    case Dataset::FieldType::Boolean: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3, not
    // 0.30000000000000004.
    case Dataset::FieldType::Number: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    const int field = fieldOf(index.column());
    if (!index.isValid() || field < 0)
        return {};
    Dataset* d = m_source->dataset();
    const QVariant value = d->value(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return displayText(value, d->fieldType(field));
    case Qt::TextAlignmentRole: {
        const auto t = d->fieldType(field);
        if (t == Dataset::FieldType::Number || t == Dataset::FieldType::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default: return {};
    }
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int field = fieldOf(index.column());
    Dataset* d = m_source->dataset();
    // The order matters: field < 0 is tested first, so m_columns is indexed just for a column that
    // exists.
    if (m_readOnly || field < 0 || m_columns[index.column()].readOnly || !d->canModify())
        return f;
    const bool editingThisRow = d->isEditing() && index.row() == d->currentRow();
    if (editingThisRow || m_source->autoEdit())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = fieldOf(index.column());
    if (role != Qt::EditRole || field < 0)
        return false;
    Dataset* d = m_source->dataset();
    // Field values are read and written on the dataset's current row, so the edited row must
    // become current first.
    if (d->currentRow() != index.row())
        d->moveTo(index.row());
    // Leaving an empty editor on a null cell is no change. Returning before beginEdit() keeps the
    // dataset out of edit state.
    if (d->fieldValue(field).isNull() && value.toString().isEmpty())
        return false;
    if (!m_source->beginEdit())
        return false;
    // No dataChanged is emitted here; views hear of changes through the constructor's handlers for
    // rowChanged and stateChanged.
    d->setFieldValue(field, d->valueFromText(field, value.toString()));
    return true;
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const Column& c = m_columns[section];
        return c.title.isEmpty() ? c.field : c.title;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}
