/*
 * Filters the vehicle list while the clerk types, and opens the vehicle when Enter finds one
 * match. Each change of text runs filter, which compares the typed text with m_rowTexts, one
 * prepared lower-case text per list row. readTexts fills these through the callback when m_stale
 * is set, so whoever rebuilds the list must call listRebuilt afterwards.
 */
#include "vehiclesearch.h"

#include "vehiclelistview.h"

#include <QKeyEvent>

VehicleSearchBox::VehicleSearchBox(VehicleListView* list, std::function<QHash<QString, Entry>()> entries, QWidget* parent)
    : QLineEdit(parent), m_list(list), m_readEntries(std::move(entries))
{
    setObjectName(QStringLiteral("SearchEdit"));
    setAccessibleName(QStringLiteral("查找车辆"));
    setPlaceholderText(QStringLiteral("查找车辆：车号、自编号或车主姓名"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &VehicleSearchBox::filter);
}

void VehicleSearchBox::listRebuilt()
{
    m_stale = true;
    m_rowTexts.clear();
    // With an empty box nothing is read yet; the texts wait for the next focus or search.
    if (!text().isEmpty())
        filter();
}

void VehicleSearchBox::filter()
{
    const QString wanted = text().trimmed().toLower();
    if (wanted.isEmpty()) {
        m_list->clearFilter();
        return;
    }
    // A differing count means the list changed since the last reading, and a row could then index
    // past the end of m_rowTexts.
    if (m_rowTexts.size() != size_t(m_list->count()))
        m_stale = true;
    readTexts();
    m_list->filterRows([this, &wanted](int row) { return m_rowTexts[size_t(row)].contains(wanted); },
                       [this](const QString& plate) {
                           // A plate without an entry can still match by its plate, and gets
                           // nothing beside it.
                           const auto entry = m_entries.constFind(plate);
                           return entry == m_entries.constEnd() ? QStringList()
                                                                : QStringList{entry->ownNumber, entry->owner};
                       });
}

// Read once per rebuild, in list order, so each keystroke only compares texts.
void VehicleSearchBox::readTexts()
{
    if (!m_stale)
        return;
    m_entries = m_readEntries();
    m_rowTexts.resize(size_t(m_list->count()));
    for (int row = 0; row < m_list->count(); ++row) {
        const QString plate = m_list->plate(row);
        const Entry entry = m_entries.value(plate);
        // The line breaks keep a match inside one field: with plate ending in 12 and own number
        // 34, typing 23 finds nothing.
        m_rowTexts[size_t(row)] = (plate + QLatin1Char('\n') + entry.ownNumber + QLatin1Char('\n') + entry.owner).toLower();
    }
    m_stale = false;
}

// The clerk clicks or tabs into the box before typing: reading the texts then keeps the first
// keystroke as quick as the others. Focus the window gives on its own (at start) reads nothing.
void VehicleSearchBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_rowTexts.size() != size_t(m_list->count()))
        m_stale = true;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason)
        readTexts();
}

QStringList VehicleSearchBox::shownPlates() const
{
    QStringList plates;
    for (int row = 0; row < m_list->count(); ++row)
        if (!m_list->isRowHidden(row))
            plates << m_list->plate(row);
    return plates;
}

void VehicleSearchBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clearing a text sends textChanged, so filter runs and shows the whole list again.
        clear();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QStringList plates = shownPlates();
        // The test for text matters when the list holds a single vehicle: Enter in an empty box
        // must not open it.
        if (!text().isEmpty() && plates.size() == 1)
            emit openRequested(plates.first());
        // Enter ends here, match or not; QLineEdit does not see it and sends no returnPressed.
        return;
    }
    QLineEdit::keyPressEvent(event);
}
