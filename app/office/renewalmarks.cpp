// SPDX-License-Identifier: GPL-2.0-or-later
#include "renewalmarks.h"

#include "errors.h"
#include "sql.h"
#include "storelocation.h"

#include <QApplication>
#include <QAtomicInt>
#include <QPainter>
#include <QStyle>

namespace RenewalMarks {

// Marks plates with renewals due and works those renewals out in the background. RenewalWatch runs
// one query thread at a time and emits the items; apply() gives the list a function that answers
// for a plate's tooltip, spoken description and state. RenewalBadgeDelegate reads that state when
// it paints an item and draws the badge.
void apply(VehicleListView* list, QHash<QString, Renewals::Mark> marks)
{
    list->setPlateData([marks = std::move(marks)](const QString& plate, int role) -> QVariant {
        if (role != Role && role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
            return {};
        const auto mark = marks.constFind(plate);
        if (mark == marks.constEnd())
            return {};
        if (role == Qt::ToolTipRole)
            return mark->tooltip;
        if (role == Qt::AccessibleDescriptionRole)
            return (mark->overdue ? QStringLiteral("已过期：") : QStringLiteral("快到期：")) + mark->tooltip;
        return mark->overdue ? Overdue : Due;
    });
}

} // namespace RenewalMarks

void RenewalBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The usual painting comes first, so that the badge lies on top of the icon.
    PlateItemDelegate::paint(painter, option, index);
    // A plate without a mark has no value for this role, which toInt() turns into 0; both states
    // are therefore above 0.
    const int state = index.data(RenewalMarks::Role).toInt();
    if (!state)
        return;
    QStyleOptionViewItem item = option;
    // Fills the copy with the index's icon and text, which the style needs to work out where the
    // icon sits.
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, item.widget);
    const int size = 8;
    // With the icon's right and bottom edges at 40, the badge starts at 35 and covers 35 to 42,
    // two pixels beyond the icon.
    const QRect badge(icon.right() - size + 3, icon.bottom() - size + 3, size, size);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 1));
    painter->setBrush(state == RenewalMarks::Overdue ? QColor(0xd3, 0x2f, 0x2f) : QColor(0xf5, 0x7c, 0x00));
    painter->drawEllipse(badge);
    painter->restore();
}

namespace {
// Qt keeps connections by name for the whole process, so each run needs its own. The counter is
// atomic because the name is made in the worker thread.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("RenewalWatch-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

RenewalWatch::RenewalWatch(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<std::vector<Renewals::Item>>();
}

// A QThread must not be deleted while it runs, so closing waits for the query to end.
RenewalWatch::~RenewalWatch()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void RenewalWatch::request(const QString& dataFile, const QDate& today, const Renewals::Warning& warning, const QStringList& feeKinds)
{
    Request request{dataFile, today, warning, feeKinds};
    if (m_thread) {
        // Only the newest waiting request is kept: if B and then C arrive while A runs, B is
        // dropped and C follows A.
        m_next = std::make_unique<Request>(request);
        return;
    }
    start(request);
}

// The worker uses copies and shared pointers and never touches this object. The finished handler
// runs in this object's thread, so m_thread and m_next need no lock.
void RenewalWatch::start(const Request& request)
{
    auto items = std::make_shared<std::vector<Renewals::Item>>();
    auto error = std::make_shared<QString>();
    m_thread = QThread::create([request, items, error] {
        const QString name = nextConnectionName();
        try {
            QSqlDatabase db = StoreLocation::open(request.dataFile, name, true);
            *items = Renewals::due(db, request.today, request.warning, request.feeKinds);
            db.close();
        } catch (const std::exception& e) {
            *error = errorText(e);
        }
        // Must come after the try block: the QSqlDatabase handle in it has to be gone before its
        // connection is removed.
        QSqlDatabase::removeDatabase(name);
    });
    connect(m_thread, &QThread::finished, this, [this, request, items, error] {
        m_thread->deleteLater();
        // Cleared before start(), which stores the next thread here, and before the signals, so
        // that busy() is already false for their receivers.
        m_thread = nullptr;
        if (m_next) {
            const Request next = *m_next;
            m_next.reset();
            start(next);
            return;  // this result is already out of date
        }
        if (error->isEmpty())
            emit ready(*items, request.today, request.warning);
        else
            emit failed(*error);
    });
    m_thread->start(QThread::LowPriority);
}
