/*
 * Finds renewals due on a background thread and draws marks for them as small dots on list rows.
 * RenewalWatch runs one lookup at a time and reports through ready or failed; apply stores marks
 * on the list items under Role, and RenewalBadgeDelegate reads that role when painting. A non-null
 * m_thread means a lookup is still in progress, and m_next holds the request waiting behind it.
 */
#include "renewalmarks.h"

#include "errors.h"
#include "sql.h"

#include <QAtomicInt>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>

namespace RenewalMarks {

void apply(QListWidget* list, const QHash<QString, Renewals::Mark>& marks)
{
    {
        // Keeps the model from notifying the view for each setData. The view therefore hears of no
        // change, which is why the viewport is updated by hand once this scope has ended the
        // blocking.
        const QSignalBlocker quiet(list->model());
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            // The row's text is the key, so it must match the key in marks exactly.
            const auto mark = marks.constFind(item->text());
            if (mark == marks.constEnd()) {
                if (item->data(Role).isValid()) {
                    item->setData(Role, QVariant());
                    item->setData(Qt::ToolTipRole, QVariant());
                }
                continue;
            }
            item->setData(Role, mark->overdue ? Overdue : Due);
            item->setData(Qt::ToolTipRole, mark->tooltip);
        }
    }
    list->viewport()->update();
}

} // namespace RenewalMarks

void RenewalBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // A row without a mark gives an invalid variant, which toInt turns into 0; Due and Overdue
    // must therefore both differ from 0.
    const int state = index.data(RenewalMarks::Role).toInt();
    if (!state)
        return;
    const QRect icon = option.widget->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, option.widget);
    const int size = 8;
    // With the icon's right and bottom edges at 31, the badge starts at 31 - 8 + 3 = 26 and ends
    // at 33, two pixels beyond the corner.
    const QRect badge(icon.right() - size + 3, icon.bottom() - size + 3, size, size);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 1));
    painter->setBrush(state == RenewalMarks::Overdue ? QColor(0xd3, 0x2f, 0x2f) : QColor(0xf5, 0x7c, 0x00));
    painter->drawEllipse(badge);
    painter->restore();
}

namespace {
QString nextConnectionName()
{
    // Qt keeps database connections in one list by name, so each lookup needs a name of its own.
    // The counter is atomic because this is called on the worker threads.
    static QAtomicInt counter;
    return QStringLiteral("RenewalWatch-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

RenewalWatch::RenewalWatch(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<std::vector<Renewals::Item>>();
}

RenewalWatch::~RenewalWatch()
{
    // Deleting a running QThread is fatal, so this blocks until the lookup ends. The finished
    // handler sets m_thread to null, so a thread it has handed to deleteLater is not deleted again
    // here.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void RenewalWatch::request(const QString& dataFile, const QDate& today, int warningDays, const QStringList& feeKinds)
{
    Request request{dataFile, today, warningDays, feeKinds};
    if (m_thread) {
        // Only the newest request waits. If A is running and B then C arrive, C replaces B; when A
        // ends its result is dropped and C starts.
        m_next = std::make_unique<Request>(request);
        return;
    }
    start(request);
}

void RenewalWatch::start(const Request& request)
{
    // Shared by the worker and the finished handler, which keeps them alive as long as either
    // needs them. The worker writes and the handler reads only after it has finished, so no lock
    // is needed.
    auto items = std::make_shared<std::vector<Renewals::Item>>();
    auto error = std::make_shared<QString>();
    m_thread = QThread::create([request, items, error] {
        // A Qt database connection may be used only in the thread that created it, so it is
        // opened, queried and removed in here.
        const QString name = nextConnectionName();
        try {
            QSqlDatabase db = Sql::openExisting(request.dataFile, name, true);
            *items = Renewals::due(db, request.today, request.warningDays, request.feeKinds);
            db.close();
        } catch (const std::exception& e) {
            *error = errorText(e);
        }
        // Stands outside the try block so that db is already destroyed, and so that it also runs
        // after an error; removing a connection still held by an object makes Qt warn that it is
        // in use.
        QSqlDatabase::removeDatabase(name);
    });
    // With this as context the handler runs in the watcher's own thread, so m_thread and m_next
    // are touched there alone.
    connect(m_thread, &QThread::finished, this, [this, request, items, error] {
        m_thread->deleteLater();
        m_thread = nullptr;
        if (m_next) {
            const Request next = *m_next;
            m_next.reset();
            start(next);
            return;  // this result is already out of date
        }
        if (error->isEmpty())
            emit ready(*items, request.today, request.warningDays);
        else
            emit failed(*error);
    });
    m_thread->start(QThread::LowPriority);
}
