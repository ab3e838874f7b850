// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

class VehicleListView;

// The plates of the list as a model: one text per row, everything else (icon, greying, details,
// marks) asked of the view per plate, so that a register of thousands of taxis costs a list of
// texts and no object per plate.
class PlateListModel : public QAbstractListModel {
public:
    explicit PlateListModel(VehicleListView* list);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QStringList& plates() const { return m_plates; }
    void setPlates(QStringList plates);

private:
    VehicleListView* m_list;
    QStringList m_plates;
};

// The plate list of the main window: small icons in columns from the left edge, kept sorted by
// text, a hand pointer over items, and the selection still highlighted when focus leaves. Enter
// opens the current plate as a click on it does.
// Laid-up taxis are greyed and say "报停" to a screen reader. While filtered, the plates left on
// show stand one per line with their own number and owner beside them.
class VehicleListView : public QListView {
    Q_OBJECT
public:
    // The item data role that holds what stands beside a plate while the list is filtered
    // (自编号, 车主姓名, and what else the search matched, if anything); absent otherwise.
    static constexpr int DetailsRole = Qt::UserRole + 2;

    explicit VehicleListView(QWidget* parent = nullptr);

    // Replaces every row by one per plate, each with the car icon; `laidUp` holds the plates
    // of the taxis laid up. Any filter ends; the plate selected stays selected.
    void setPlates(const QStringList& plates, QSet<QString> laidUp = {});
    int count() const { return m_model->rowCount(); }
    QString plate(int row) const { return m_model->plates().value(row); }
    // The row of `plate`, or an invalid index.
    QModelIndex indexOf(const QString& plate) const;
    // The plate selected and current, empty when none is.
    QString selectedPlate() const;
    bool isLaidUp(const QString& plate) const { return m_laidUp.contains(plate); }

    // Data of roles the list does not answer itself (tooltips, marks), asked per plate as the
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
    // The first row on show, or an invalid index.
    QModelIndex firstShown() const;
    QStringList details(const QString& plate) const;

signals:
    // Rows were hidden or shown again.
    void filterChanged();
    // Enter was pressed on `plate`, now selected.
    void openRequested(const QString& plate);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showOnePerLine(bool onePerLine);

    PlateListModel* m_model;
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
