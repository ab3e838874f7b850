#include "vehiclelistview.h"

#include "appicons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

namespace {

const QColor kLaidUpText(0x80, 0x80, 0x80);

// A plate's item holds only its text; the car icon, tooltips and marks come from the list, so a
// register of thousands of taxis costs one stored value per item.
class PlateItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    QVariant data(int role) const override
    {
        const auto* list = static_cast<const VehicleListView*>(listWidget());
        if (!list || role == Qt::DisplayRole || role == Qt::EditRole)
            return QListWidgetItem::data(role);
        const QString plate = QListWidgetItem::data(Qt::DisplayRole).toString();
        switch (role) {
        case Qt::DecorationRole:
            return list->plateIcon(plate);
        case Qt::ForegroundRole:
            return list->isLaidUp(plate) ? QVariant(kLaidUpText) : QVariant();
        case VehicleListView::DetailsRole: {
            const QStringList details = list->details(plate);
            return details.isEmpty() ? QVariant() : QVariant(details);
        }
        case Qt::AccessibleTextRole: {
            QString name = plate;
            if (list->isLaidUp(plate))
                name += QStringLiteral("，报停");
            const QStringList details = list->details(plate);
            if (details.size() == 2)
                name += QStringLiteral("，自编号 %1，车主 %2").arg(details[0], details[1]);
            return name;
        }
        default:
            break;
        }
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole || role >= Qt::UserRole) {
            const QVariant extra = list->plateData(plate, role);
            if (extra.isValid())
                return extra;
        }
        return QListWidgetItem::data(role);
    }
};

// Where the detail columns start and how wide each is, from the list's font: wide enough for a
// long plate, an own number and a three- or four-character name.
struct DetailColumns {
    int plate;
    int ownNumber;
    int owner;
};
DetailColumns detailColumns(const QStyleOptionViewItem& option)
{
    const QFontMetrics metrics(option.font);
    const int gap = metrics.horizontalAdvance(QStringLiteral("国国"));
    return {option.decorationSize.width() + metrics.horizontalAdvance(QStringLiteral("鲁A·88888D")) + gap,
            metrics.horizontalAdvance(QStringLiteral("88888")) + gap,
            metrics.horizontalAdvance(QStringLiteral("欧阳国国国"))};
}

} // namespace

void PlateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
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
    painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                             : foreground.isValid() ? foreground.value<QColor>() : item.palette.color(QPalette::Text));
    QRect cell = item.rect.adjusted(columns.plate, 0, 0, 0);
    const int widths[] = {columns.ownNumber, columns.owner};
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
        size.setWidth(std::max(size.width(), columns.plate + columns.ownNumber + columns.owner));
    }
    return size;
}

VehicleListView::VehicleListView(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setWordWrap(false);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setSpacing(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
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
    // Items of our own kind, so that tooltips and marks come from the list's plate data. The plates
    // are sorted as texts first, in the order sortItems() gives, which would read every item's
    // text back at each of some 140,000 comparisons for a large register. The items go in without
    // the model telling the view of each one (the view laid out its rows again per insertion); the
    // view is reset once afterwards.
    QStringList sorted = plates;
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        std::sort(sorted.begin(), sorted.end());
    m_laidUp = std::move(laidUp);
    const bool wasFiltered = m_filtered;
    m_filtered = false;
    m_details = {};
    setSortingEnabled(false);
    clear();
    {
        const QSignalBlocker quiet(model());
        for (const QString& plate : std::as_const(sorted))
            addItem(new PlateItem(plate));
    }
    showOnePerLine(false);
    reset();
    setSortingEnabled(true);
    if (wasFiltered)
        emit filterChanged();
}

void VehicleListView::setPlateData(PlateData data)
{
    m_plateData = std::move(data);
    viewport()->update();
}

QVariant VehicleListView::plateData(const QString& plate, int role) const
{
    return m_plateData ? m_plateData(plate, role) : QVariant();
}

QStringList VehicleListView::details(const QString& plate) const
{
    return m_filtered && m_details ? m_details(plate) : QStringList();
}

void VehicleListView::filterRows(const std::function<bool(int row)>& keep, Details details)
{
    m_details = std::move(details);
    setUpdatesEnabled(false);
    int shown = 0;
    for (int row = 0; row < count(); ++row) {
        const bool hide = !keep(row);
        shown += hide ? 0 : 1;
        if (isRowHidden(row) != hide)
            setRowHidden(row, hide);
    }
    m_shownCount = shown;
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
    m_filtered = false;
    m_details = {};
    showOnePerLine(false);
    setUpdatesEnabled(true);
    emit filterChanged();
}

// The items change size with their details: the uniform size the view keeps is worked out again.
void VehicleListView::showOnePerLine(bool onePerLine)
{
    if (isWrapping() == !onePerLine)
        return;
    setWrapping(!onePerLine);
    setUniformItemSizes(false);
    setUniformItemSizes(true);
    scheduleDelayedItemsLayout();
}

void VehicleListView::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(itemAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListWidget::mouseMoveEvent(event);
}

void VehicleListView::leaveEvent(QEvent* event)
{
    viewport()->unsetCursor();
    QListWidget::leaveEvent(event);
}
