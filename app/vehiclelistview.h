#pragma once

#include <QListWidget>
#include <functional>

// The plate list of the main window: small icons in columns from the left edge, kept sorted by
// text, a hand pointer over items, and the selection still highlighted when focus leaves.
class VehicleListView : public QListWidget {
    Q_OBJECT
public:
    explicit VehicleListView(QWidget* parent = nullptr);

    // Replaces every item by one per plate, each with the car icon.
    void setPlates(const QStringList& plates);

    // Data of roles the items do not hold themselves (tooltips, marks), asked per plate as the
    // view needs it; kept across rebuilds. Replacing it costs nothing per item.
    using PlateData = std::function<QVariant(const QString& plate, int role)>;
    void setPlateData(PlateData data);
    QVariant plateData(const QString& plate, int role) const;
    const QIcon& plateIcon() const { return m_plateIcon; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PlateData m_plateData;
    QIcon m_plateIcon;
};
