#pragma once

#include <QListWidget>

// The plate list of the main window: small icons in columns from the left edge, kept sorted by
// text, a hand pointer over items, and the selection still highlighted when focus leaves.
class VehicleListView : public QListWidget {
    Q_OBJECT
public:
    explicit VehicleListView(QWidget* parent = nullptr);

    // Replaces every item by one per plate, each with the car icon.
    void setPlates(const QStringList& plates);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
