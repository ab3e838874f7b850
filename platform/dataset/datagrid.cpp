// SPDX-License-Identifier: GPL-2.0-or-later
#include "datagrid.h"

#include "guardedapplication.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <array>

namespace {

// Offers a column's pick list in an editable drop-down; other columns edit as plain text. With
// automatic edit on, the first change typed or picked in a cell starts editing the row.
class PickListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const DatasetTableModel*>(index.model());
        if (!model)
            return QStyledItemDelegate::createEditor(parent, option, index);
        DataSource* source = model->dataSource();
        const auto startEditing = [source] {
            if (!source->dataset()->isEditing())
                runGuarded([source] { source->beginEdit(); });
        };
        if (model->columns().value(index.column()).pickList.isEmpty()) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                QObject::connect(line, &QLineEdit::textEdited, line, startEditing);
            return editor;
        }
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(model->columns()[index.column()].pickList);
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, startEditing);
        QObject::connect(box, &QComboBox::activated, box, startEditing);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The row changing under an open editor (the edit its typing started) keeps what was typed.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            line = box->lineEdit();
        if (line && line->isModified())
            return;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A refused value (a date that is no date) is shown in the error box; the edit stays open.
        runGuarded([&] { store(editor, model, index); });
    }
    // Whether the editor holds other text than its cell shows.
    static bool changed(QWidget* editor, const QModelIndex& index)
    {
        const QString shown = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor))
            return box->currentText() != shown;
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            return line->text() != shown;
        return true;
    }
    // Throws for a value the dataset refuses.
    void store(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The row numbers at the left. A header sizes itself from a sample of up to 200 sections, and
// does so again whenever the row count changes; numbers of the same length have the same size, so
// each length is measured once.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table view's own vertical header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        int digits = 1;
        for (int number = logicalIndex + 1; number >= 10; number /= 10)
            ++digits;
        QSize& size = m_sizes[digits];
        if (!size.isValid())
            size = QHeaderView::sectionSizeFromContents(logicalIndex);
        return size;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.fill(QSize());
        QHeaderView::changeEvent(event);
    }

private:
    mutable std::array<QSize, 11> m_sizes; // by count of digits; invalid until measured
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    setVerticalHeader(new RowNumberHeader(this));
    setItemDelegate(new PickListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

void DataGrid::setDataSource(DataSource* source, const QVector<DatasetTableModel::Column>& columns)
{
    m_model = new DatasetTableModel(source, this);
    m_model->setColumns(columns);
    setModel(m_model);
    Dataset* d = source->dataset();
    connect(d, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(d, &Dataset::collectingEdits, this, &DataGrid::collectEditor);
    connect(d, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state == Dataset::State::Browse)
            dropEditor();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataset();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid())
                    return;
                Dataset* dataset = m_model->dataSource()->dataset();
                if (current.row() != dataset->currentRow())
                    runGuarded([&] { dataset->moveTo(current.row()); });
                followDataset();
            });
    applyWidths();
    followDataset();
}

void DataGrid::setColumns(const QVector<DatasetTableModel::Column>& columns)
{
    if (m_model)
        m_model->setColumns(columns);
}

void DataGrid::setGridReadOnly(bool readOnly)
{
    if (m_model)
        m_model->setReadOnly(readOnly);
    if (!readOnly)
        return;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    // A click turns the indicator first (ascending, then the other way), then the rows follow it.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &DataGrid::sortByHeader, Qt::UniqueConnection);
    // Rows read again come in the statement's order: no column's arrow stands over them.
    if (m_model)
        connect(m_model->dataSource()->dataset(), &Dataset::opened, header,
                [header] { header->setSortIndicator(-1, Qt::AscendingOrder); });
}

void DataGrid::sortByHeader(int section, Qt::SortOrder order)
{
    if (!m_model || section < 0)
        return;
    Dataset* dataset = m_model->dataSource()->dataset();
    const int field = m_model->fieldOf(section);
    if (dataset->isOpen() && field >= 0)
        runGuarded([&] { dataset->sort(dataset->fieldNames().at(field), order); });
}

void DataGrid::setAllColumnWidths(int width)
{
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, width);
}

void DataGrid::showTotals(const QStringList& amountFields, GridTotals::AmountOf amountOf,
                          GridTotals::AmountText amountText)
{
    if (!m_model || m_totals)
        return;
    m_totals = new GridTotals(this, amountFields, amountOf, amountText);
    connect(m_totals, &GridTotals::sumsAnythingChanged, this, &DataGrid::updateGeometries);
    updateGeometries();
}

// The table view gives the headers their room around the cells; the totals row takes its room
// below them, between the cells and the horizontal scroll bar.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_totals)
        return;
    const QMargins margins = viewportMargins();
    const int height = m_totals->sumsAnything() ? m_totals->sizeHint().height() : 0;
    if (margins.bottom() != height)
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    const QRect cells = viewport()->geometry();
    m_totals->setGeometry(cells.left(), cells.bottom() + 1, cells.width(), height);
    m_totals->setVisible(height > 0);
}

void DataGrid::applyWidths()
{
    if (!m_model)
        return;
    const auto& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, columns[c].width);
}

void DataGrid::followDataset()
{
    if (!m_model)
        return;
    const int row = m_model->dataSource()->dataset()->currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
    m_syncing = false;
}

QWidget* DataGrid::openEditor() const
{
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

void DataGrid::collectEditor()
{
    QWidget* editor = openEditor();
    if (!editor || m_collecting)
        return;
    const QModelIndex cell = currentIndex();
    if (cell.row() != m_model->dataSource()->dataset()->currentRow()) {
        dropEditor(); // typed for a row that is no longer the dataset's
        return;
    }
    m_collecting = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{m_collecting};
    try {
        if (PickListDelegate::changed(editor, cell))
            static_cast<const PickListDelegate*>(itemDelegate())->store(editor, m_model, cell);
    } catch (...) {
        editor->setFocus();
        throw;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::dropEditor()
{
    if (QWidget* editor = openEditor(); editor && !m_collecting)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// F2 edits the cell, as in any grid, even where the window gives the key a command of its own.
bool DataGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && (editTriggers() & EditKeyPressed)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    Dataset* d = m_model ? m_model->dataSource()->dataset() : nullptr;
    if (d && event->key() == Qt::Key_Escape && d->isEditing() && state() != QAbstractItemView::EditingState) {
        d->cancel();
        return;
    }
    if (d && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        runGuarded([d] { d->remove(); });
        return;
    }
    QTableView::keyPressEvent(event);
}
