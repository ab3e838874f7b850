// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehiclesearch.h"

#include "guardedapplication.h"
#include "vehiclelistview.h"

#include <QKeyEvent>

// Filters the vehicle list as the text changes. filter() has readTexts() fill a cache of
// lower-case texts, one per list row, tests each row against it and asks details() for what stands
// beside a plate. Because the cache goes by row number, listRebuilt() has to be called after every
// rebuild of the list; m_stale then makes the next search, or a deliberate move into the box, read
// afresh. Enter, Esc and ↓ are handled here and not passed to the line edit.
VehicleSearchBox::VehicleSearchBox(VehicleListView* list, std::function<QHash<QString, Entry>()> entries, QWidget* parent)
    : QLineEdit(parent), m_list(list), m_readEntries(std::move(entries))
{
    setObjectName(QStringLiteral("SearchEdit"));
    setAccessibleName(QStringLiteral("查找车辆"));
    setPlaceholderText(QStringLiteral("查找车辆：车号、自编号、车主或司机（可打拼音）、身份证、电话、营运证号"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, [this] { filter(Current::FirstFound); });
}

void VehicleSearchBox::listRebuilt()
{
    m_stale = true;
    m_rowTexts.clear();
    // With an empty box there is nothing to filter by, so the reading waits until the texts are
    // needed.
    if (!text().isEmpty())
        filter(Current::KeptOnShow);
}

void VehicleSearchBox::filter(Current current)
{
    const QString wanted = text().trimmed().toLower();
    // Blanks alone count as no search and bring back the whole list.
    if (wanted.isEmpty()) {
        m_list->clearFilter();
        return;
    }
    // Catches a list whose length changed without listRebuilt(), which would otherwise send the
    // row test past the end of m_rowTexts. A change that keeps the length goes unnoticed here.
    if (m_rowTexts.size() != size_t(m_list->count()))
        m_stale = true;
    readTexts();
    // The row test borrows `wanted`, so it is good only during this call; the details function
    // carries its own copy.
    m_list->filterRows([this, &wanted](int row) { return m_rowTexts[size_t(row)].contains(wanted); },
                       [this, wanted](const QString& plate) { return details(plate, wanted); });
    // What Enter in the list (or ↓ from here) takes is the first plate found.
    const QModelIndex chosen = m_list->currentIndex();
    // After a rebuild the clerk's plate stays current only if it is still on show and selected;
    // otherwise the first one found takes its place.
    const bool keep = current == Current::KeptOnShow && chosen.isValid() && !m_list->isRowHidden(chosen.row())
                      && m_list->selectionModel()->isSelected(chosen);
    if (!keep)
        m_list->setCurrentIndex(m_list->firstShown());
}

QString VehicleSearchBox::searchable(const QString& text, bool name)
{
    QString words = text.toLower();
    if (name) {
        const PinyinSpellings::Spelling& spelling = m_spellings.of(text);
        // Line breaks part the spellings, so typed text cannot match across the end of one and the
        // start of the next. A text without a spelling is found only as written.
        if (!spelling.full.isEmpty())
            words += QLatin1Char('\n') + spelling.full + QLatin1Char('\n') + spelling.initials;
    }
    return words;
}

// Read once per rebuild, in list order, so each keystroke only compares texts.
void VehicleSearchBox::readTexts()
{
    if (!m_stale)
        return;
    // What cannot be read now is said once; the plates are still searched.
    QHash<QString, Entry> entries;
    runGuarded([&] { entries = m_readEntries(); });
    m_entries = std::move(entries);
    m_rowTexts.resize(size_t(m_list->count()));
    for (int row = 0; row < m_list->count(); ++row) {
        const QString plate = m_list->plate(row);
        // A plate without an entry gets an empty one and is found by the plate alone.
        const Entry entry = m_entries.value(plate);
        QString texts = plate.toLower() + QLatin1Char('\n') + entry.ownNumber.toLower() + QLatin1Char('\n')
                        + searchable(entry.owner, true);
        for (const Entry::Clue& clue : entry.clues)
            texts += QLatin1Char('\n') + searchable(clue.text, clue.name);
        m_rowTexts[size_t(row)] = texts;
    }
    // Cleared even when the reading failed, so the error does not come back at every keystroke;
    // the next try follows a rebuild or a changed row count.
    m_stale = false;
}

QStringList VehicleSearchBox::details(const QString& plate, const QString& wanted)
{
    const auto entry = m_entries.constFind(plate);
    if (entry == m_entries.constEnd())
        return {};
    QStringList shown{entry->ownNumber, entry->owner};
    // These are the same comparisons the row texts were built for. A match here explains the
    // result already, so no clue is added.
    if (plate.toLower().contains(wanted) || entry->ownNumber.toLower().contains(wanted)
        || searchable(entry->owner, true).contains(wanted))
        return shown;
    for (const Entry::Clue& clue : entry->clues) {
        // The first matching clue is enough: "zw" matching only the driver 张伟 adds "司机 张伟" after
        // the own number and owner.
        if (searchable(clue.text, clue.name).contains(wanted)) {
            shown << clue.said;
            break;
        }
    }
    return shown;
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
    switch (event->key()) {
    case Qt::Key_Escape:
        // Clearing changes the text, and textChanged then runs filter(), which lifts the filter.
        clear();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QStringList plates = shownPlates();
        // Both conditions count: with two plates left Enter does nothing, and a list of a single
        // taxi does not open it while the box is empty.
        if (!text().isEmpty() && plates.size() == 1)
            emit openRequested(plates.first());
        return;
    }
    case Qt::Key_Down:
        // Into the list, on the plate found first (or the one chosen there before).
        if (m_list->shownCount() > 0) {
            const QModelIndex current = m_list->currentIndex();
            const bool onShow = current.isValid() && !m_list->isRowHidden(current.row());
            m_list->setCurrentIndex(onShow ? current : m_list->firstShown());
            m_list->setFocus(Qt::OtherFocusReason);
        }
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
