#include "vehiclelistview.h"

#include "appicons.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// A plate's item holds only its text; the car icon, tooltips and marks come from the list, so a
// register of thousands of taxis costs one stored value per item.
class PlateItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    QVariant data(int role) const override
    {
        const auto* list = static_cast<const VehicleListView*>(listWidget());
        if (role == Qt::DecorationRole && list)
            return list->plateIcon();
        if ((role == Qt::ToolTipRole || role >= Qt::UserRole) && list) {
            const QVariant extra = list->plateData(text(), role);
            if (extra.isValid())
                return extra;
        }
        return QListWidgetItem::data(role);
    }
};

} // namespace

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
    m_plateIcon = AppIcons::car();

    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(16);
    setFont(listFont);

    QPalette keepSelection = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        keepSelection.setColor(QPalette::Inactive, role, keepSelection.color(QPalette::Active, role));
    setPalette(keepSelection);
}

void VehicleListView::setPlates(const QStringList& plates)
{
    // Items of our own kind, so that tooltips and marks come from the list's plate data. The plates
    // are sorted as texts first, in the order sortItems() gives, which would read every item's
    // text back at each of some 140,000 comparisons for a large register. The items go in without
    // the model telling the view of each one (the view laid out its rows again per insertion); the
    // view is reset once afterwards.
    QStringList sorted = plates;
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        std::sort(sorted.begin(), sorted.end());
    setSortingEnabled(false);
    clear();
    {
        const QSignalBlocker quiet(model());
        for (const QString& plate : std::as_const(sorted))
            addItem(new PlateItem(plate));
    }
    reset();
    setSortingEnabled(true);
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
