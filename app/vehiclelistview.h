#pragma once

#include <QListWidget>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

// The plate list of the main window: small icons in columns from the left edge, kept sorted by
// text, a hand pointer over items, and the selection still highlighted when focus leaves.
// Laid-up taxis are greyed and say "报停" to a screen reader. While filtered, the plates left on
// show stand one per line with their own number and owner beside them.
class VehicleListView : public QListWidget {
    Q_OBJECT
public:
    // The item data role that holds what stands beside a plate while the list is filtered
    // (自编号, 车主姓名); absent otherwise.
    static constexpr int DetailsRole = Qt::UserRole + 2;

    explicit VehicleListView(QWidget* parent = nullptr);

    // Replaces every item by one per plate, each with the car icon; `laidUp` holds the plates
    // of the taxis laid up. Any filter ends.
    void setPlates(const QStringList& plates, QSet<QString> laidUp = {});
    bool isLaidUp(const QString& plate) const { return m_laidUp.contains(plate); }

    // Data of roles the items do not hold themselves (tooltips, marks), asked per plate as the
    // view needs it; kept across rebuilds. Replacing it costs nothing per item.
    using PlateData = std::function<QVariant(const QString& plate, int role)>;
    void setPlateData(PlateData data);
    QVariant plateData(const QString& plate, int role) const;
    const QIcon& plateIcon(const QString& plate) const { return isLaidUp(plate) ? m_laidUpIcon : m_plateIcon; }

    // Shows only the rows `keep` accepts, one per line, each with what `details` gives for its
    // plate. clearFilter() brings back every row in columns.
    using Details = std::function<QStringList(const QString& plate)>;
    void filterRows(const std::function<bool(int row)>& keep, Details details);
    void clearFilter();
    bool isFiltered() const { return m_filtered; }
    // The rows on show: all of them unless filtered.
    int shownCount() const { return m_filtered ? m_shownCount : count(); }
    QStringList details(const QString& plate) const;

signals:
    // Rows were hidden or shown again.
    void filterChanged();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showOnePerLine(bool onePerLine);

    PlateData m_plateData;
    Details m_details;
    QIcon m_plateIcon;
    QIcon m_laidUpIcon;
    QSet<QString> m_laidUp;
    bool m_filtered = false;
    int m_shownCount = 0;
};

// Paints a plate as usual and, while the list is filtered, its details in aligned columns after it.
class PlateItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
