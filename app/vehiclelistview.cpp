// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehiclelistview.h"

#include "appicons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// Shows plates in a list view whose model keeps nothing but sorted texts. For each row the model
// asks the view back for icon, laid-up state and details, and the delegate draws the details it
// receives under DetailsRole. The view's filter flag ties this together: filterRows() hides rows,
// sets the flag and goes to one row per line, while clearFilter() and setPlates() undo that, and
// details() answers nothing unless the flag is set. The plates must stay sorted, because indexOf()
// searches them by halving.
const QColor kLaidUpText(0x80, 0x80, 0x80);

// Where the detail columns start and how wide each is, from the list's font: wide enough for a
// long plate, an own number, a three- or four-character name and what else matched (a driver's
// ID card number with the driver's name).
struct DetailColumns {
    int plate;
    int ownNumber;
    int owner;
    int matched;
};
DetailColumns detailColumns(const QStyleOptionViewItem& option)
{
    const QFontMetrics metrics(option.font);
    const int gap = metrics.horizontalAdvance(QStringLiteral("国国"));
    // The first value is an offset from the item's left edge (icon, sample plate and gap), so
    // paint() can start the details there; the other three are plain widths. The last has no gap,
    // as nothing follows it.
    return {option.decorationSize.width() + metrics.horizontalAdvance(QStringLiteral("鲁A·88888D")) + gap,
            metrics.horizontalAdvance(QStringLiteral("88888")) + gap,
            metrics.horizontalAdvance(QStringLiteral("欧阳国国国")) + gap,
            metrics.horizontalAdvance(QStringLiteral("司机 欧阳国国 身份证 370102199001011234"))};
}

} // namespace

PlateListModel::PlateListModel(VehicleListView* list) : QAbstractListModel(list), m_list(list) {}

int PlateListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root index, and a plate has no children.
    return parent.isValid() ? 0 : int(m_plates.size());
}

Qt::ItemFlags PlateListModel::flags(const QModelIndex& index) const
{
    // Laid-up plates get the same flags as the others, so they can still be selected; their grey
    // comes from the icon and text colour alone.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant PlateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_plates.size())
        return {};
    const QString& plate = m_plates[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return plate;
    case Qt::DecorationRole:
        return m_list->plateIcon(plate);
    case Qt::ForegroundRole:
        // An empty variant leaves the text colour to the palette; paint() tests for it with
        // isValid().
        return m_list->isLaidUp(plate) ? QVariant(kLaidUpText) : QVariant();
    case VehicleListView::DetailsRole: {
        const QStringList details = m_list->details(plate);
        // No details gives an invalid variant, not an empty list, because sizeHint() widens the
        // item whenever the variant is valid.
        return details.isEmpty() ? QVariant() : QVariant(details);
    }
    case Qt::AccessibleTextRole: {
        // Only what the plate has: a taxi without own number is not read "自编号 ，".
        QStringList parts{plate};
        if (m_list->isLaidUp(plate))
            parts << QStringLiteral("报停");
        const QStringList details = m_list->details(plate);
        const QString captions[] = {QStringLiteral("自编号 "), QStringLiteral("车主 "), QString()};
        // Each detail is read with the caption at its place, blank ones are skipped, and those
        // past the third are left out. With "123", an empty owner and a match, the reader hears
        // the plate, the captioned 123 and the bare match.
        for (int i = 0; i < details.size() && i < int(std::size(captions)); ++i)
            if (!details[i].trimmed().isEmpty())
                parts << captions[i] + details[i];
        return parts.join(QStringLiteral("，"));
    }
    default:
        break;
    }
    // DetailsRole also lies above UserRole, but the switch has already answered it, so the
    // callback is not asked for it.
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole || role >= Qt::UserRole)
        return m_list->plateData(plate, role);
    return {};
}

void PlateListModel::setPlates(QStringList plates)
{
    // The reset makes the view drop its current index, selection and hidden rows, which is why
    // setPlates() of the view saves the chosen plate beforehand.
    beginResetModel();
    m_plates = std::move(plates);
    endResetModel();
}

void PlateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class goes first, so the highlight, icon and plate lie beneath the details.
    QStyledItemDelegate::paint(painter, option, index);
    const QStringList details = index.data(VehicleListView::DetailsRole).toStringList();
    if (details.isEmpty())
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const DetailColumns columns = detailColumns(item);
    const bool selected = item.state & QStyle::State_Selected;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->save();
    painter->setFont(item.font);
    // Selection wins over the laid-up grey, which would be hard to read on the highlight.
    painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                             : foreground.isValid() ? foreground.value<QColor>() : item.palette.color(QPalette::Text));
    QRect cell = item.rect.adjusted(columns.plate, 0, 0, 0);
    const int widths[] = {columns.ownNumber, columns.owner, columns.matched};
    // Each detail is cut to its own column, then the cell moves right by that width, so columns
    // line up across rows whatever the text lengths. With widths 60 and 100 the second detail
    // starts 60 pixels after the first, the third 160.
    for (int i = 0; i < details.size() && i < int(std::size(widths)); ++i) {
        cell.setWidth(widths[i]);
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                          item.fontMetrics.elidedText(details[i], Qt::ElideRight, widths[i]));
        cell.translate(widths[i], 0);
    }
    painter->restore();
}

QSize PlateItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(VehicleListView::DetailsRole).isValid()) {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const DetailColumns columns = detailColumns(item);
        // The offset and the three widths add up to the right end of the last column, so the
        // item's rectangle holds everything paint() draws.
        size.setWidth(std::max(size.width(), columns.plate + columns.ownNumber + columns.owner + columns.matched));
    }
    return size;
}

VehicleListView::VehicleListView(QWidget* parent) : QListView(parent), m_model(new PlateListModel(this))
{
    setModel(m_model);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setWordWrap(false);
    // One item is measured and its size serves for all, which spares a sizeHint() call per plate
    // in a long list.
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setSpacing(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events come only while a button is held, and mouseMoveEvent() could
    // not change the pointer on hovering.
    setMouseTracking(true);
    setItemDelegate(new PlateItemDelegate(this));
    m_plateIcon = AppIcons::car();
    // The disabled look of the car, as the style greys it.
    m_laidUpIcon = QIcon(m_plateIcon.pixmap(iconSize(), QIcon::Disabled));

    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(16);
    setFont(listFont);

    QPalette keepSelection = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        keepSelection.setColor(QPalette::Inactive, role, keepSelection.color(QPalette::Active, role));
    setPalette(keepSelection);
}

void VehicleListView::setPlates(const QStringList& plates, QSet<QString> laidUp)
{
    // Sorted as texts, as a sorting list widget would keep them; the register usually comes
    // sorted by plate already.
    QStringList sorted = plates;
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        std::sort(sorted.begin(), sorted.end());
    // The new set goes in before the model is reset, so rows drawn afterwards take their icon and
    // colour from it.
    m_laidUp = std::move(laidUp);
    const bool wasFiltered = m_filtered;
    // Read before the reset, which clears the current index. A plate no longer in the list is not
    // found again, and nothing is selected.
    const QString chosen = selectedPlate();
    m_filtered = false;
    m_details = {};
    m_model->setPlates(std::move(sorted));
    showOnePerLine(false);
    // The plate chosen stays chosen (a taxi window closed rebuilds the list).
    if (const QModelIndex again = indexOf(chosen); again.isValid())
        setCurrentIndex(again);
    // Sent last, so that receivers find the new rows, layout and selection in place.
    if (wasFiltered)
        emit filterChanged();
}

QModelIndex VehicleListView::firstShown() const
{
    for (int row = 0; row < count(); ++row)
        if (!isRowHidden(row))
            return m_model->index(row);
    return {};
}

QModelIndex VehicleListView::indexOf(const QString& plate) const
{
    const QStringList& plates = m_model->plates();
    // Finds the first plate not less than the one sought, so equality must still be checked: in A,
    // C, D a search for B lands on C and gives an invalid index. Of duplicates the first is
    // returned.
    const auto found = std::lower_bound(plates.begin(), plates.end(), plate);
    return found != plates.end() && *found == plate ? m_model->index(int(found - plates.begin())) : QModelIndex();
}

QString VehicleListView::selectedPlate() const
{
    const QModelIndex current = currentIndex();
    // Both conditions count, since keyboard focus can make a row current without selecting it.
    return current.isValid() && selectionModel()->isSelected(current) ? plate(current.row()) : QString();
}

void VehicleListView::setPlateData(PlateData data)
{
    m_plateData = std::move(data);
    // A repaint is enough: visible items ask for their roles again, and neither the rows nor the
    // layout change.
    viewport()->update();
}

QVariant VehicleListView::plateData(const QString& plate, int role) const
{
    return m_plateData ? m_plateData(plate, role) : QVariant();
}

QStringList VehicleListView::details(const QString& plate) const
{
    // An empty function is tested for because calling one throws.
    return m_filtered && m_details ? m_details(plate) : QStringList();
}

void VehicleListView::filterRows(const std::function<bool(int row)>& keep, Details details)
{
    m_details = std::move(details);
    setUpdatesEnabled(false);
    int shown = 0;
    for (int row = 0; row < count(); ++row) {
        // Every row is asked, hidden ones too, so a new filter may bring back rows the previous
        // one hid.
        const bool hide = !keep(row);
        shown += hide ? 0 : 1;
        if (isRowHidden(row) != hide)
            setRowHidden(row, hide);
    }
    m_shownCount = shown;
    // Must be set before showOnePerLine(): the items are measured with their details, and
    // details() gives none while the flag is false.
    m_filtered = true;
    showOnePerLine(true);
    setUpdatesEnabled(true);
    emit filterChanged();
}

void VehicleListView::clearFilter()
{
    if (!m_filtered)
        return;
    setUpdatesEnabled(false);
    for (int row = 0; row < count(); ++row)
        if (isRowHidden(row))
            setRowHidden(row, false);
    // Cleared before the layout changes, so the items are measured again without details and the
    // columns become narrow.
    m_filtered = false;
    m_details = {};
    showOnePerLine(false);
    setUpdatesEnabled(true);
    emit filterChanged();
}

// The items change size with their details: the uniform size the view keeps is worked out again.
void VehicleListView::showOnePerLine(bool onePerLine)
{
    // Nothing to do when the mode already fits, as when one filter follows another.
    if (isWrapping() == !onePerLine)
        return;
    setWrapping(!onePerLine);
    setUniformItemSizes(false);
    setUniformItemSizes(true);
    scheduleDelayedItemsLayout();
}

// Home and End go to the first and last plate on show; the view's own would stop on a hidden row
// while the list is filtered, and select nothing.
QModelIndex VehicleListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveHome && action != MoveEnd)
        return QListView::moveCursor(action, modifiers);
    const int step = action == MoveHome ? 1 : -1;
    // Home walks down from row 0, End up from the last row, until one is visible. In an empty list
    // End starts at -1 and the loop ends at once; with every row hidden the result is invalid too.
    for (int row = action == MoveHome ? 0 : count() - 1; row >= 0 && row < count(); row += step)
        if (!isRowHidden(row))
            return m_model->index(row);
    return {};
}

// Enter opens the current plate as a click would; the focus alone leaves it unselected, so it is
// selected first.
void VehicleListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Other keys, and Enter on no row or on a current row the filter has hidden, are left to the
    // base class, so a plate out of sight is not opened.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !current.isValid() || isRowHidden(current.row())) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    // Done before the signal, so a receiver that asks selectedPlate() gets the plate being opened.
    if (!selectionModel()->isSelected(current))
        setCurrentIndex(current);
    emit openRequested(plate(current.row()));
}

void VehicleListView::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor belongs to the viewport, the child widget that shows the items; gaps between
    // items get the arrow.
    viewport()->setCursor(indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void VehicleListView::leaveEvent(QEvent* event)
{
    viewport()->unsetCursor();
    QListView::leaveEvent(event);
}
