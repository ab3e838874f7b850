// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "renewals.h"
#include "vehiclelistview.h"

#include <QObject>
#include <QThread>
#include <memory>

// Marks of renewals due on the plates of the vehicle list: a badge on the car icon (orange for
// due, red for overdue) and a tooltip listing what is due and when.
namespace RenewalMarks {

// The item data role that holds a plate's state: absent, Due or Overdue.
inline constexpr int Role = Qt::UserRole + 1;
enum State { Due = 1, Overdue = 2 };

// Puts the marks on the list's plates (a tooltip, the same words for a screen reader, and the
// Role of each marked plate), replacing
// the marks before; the view repaints once.
void apply(VehicleListView* list, QHash<QString, Renewals::Mark> marks);

} // namespace RenewalMarks

// Paints the list items as usual, then the badge over the icon's lower right corner.
class RenewalBadgeDelegate : public PlateItemDelegate {
public:
    using PlateItemDelegate::PlateItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Works out the renewals due on a connection of its own in a worker thread, so the list is
// never held up by it; a new request while one runs is served once that one ends.
class RenewalWatch : public QObject {
    Q_OBJECT
public:
    explicit RenewalWatch(QObject* parent = nullptr);
    ~RenewalWatch() override;

    // `dataFile`: the data file, or the server URL.
    void request(const QString& dataFile, const QDate& today, const Renewals::Warning& warning, const QStringList& feeKinds);
    bool busy() const { return m_thread != nullptr; }

signals:
    void ready(const std::vector<Renewals::Item>& items, const QDate& today, const Renewals::Warning& warning);
    void failed(const QString& text);

private:
    struct Request {
        QString dataFile;
        QDate today;
        Renewals::Warning warning;
        QStringList feeKinds;
    };
    void start(const Request& request);

    QThread* m_thread = nullptr;
    std::unique_ptr<Request> m_next;
};
