#include "vehiclelistview.h"

#include "appicons.h"

#include <QMouseEvent>
#include <QSignalBlocker>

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
    // A large register costs nothing per plate beyond its item: one insertion for all plates,
    // the icons set without a change signal each (the view lays out and paints every item once
    // afterwards anyway), and one sort at the end.
    setSortingEnabled(false);
    clear();
    addItems(plates);
    {
        const QSignalBlocker quiet(model());
        const QIcon car = AppIcons::car();
        for (int row = 0; row < count(); ++row)
            item(row)->setIcon(car);
    }
    viewport()->update();
    setSortingEnabled(true);
    sortItems();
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
