#include "vehiclesearch.h"

#include <QKeyEvent>
#include <QListWidget>

VehicleSearchBox::VehicleSearchBox(QListWidget* list, std::function<QHash<QString, QString>()> searchTexts, QWidget* parent)
    : QLineEdit(parent), m_list(list), m_searchTexts(std::move(searchTexts))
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
    if (!text().isEmpty())
        filter();
}

void VehicleSearchBox::filter()
{
    const QString wanted = text().trimmed().toLower();
    if (m_rowTexts.size() != size_t(m_list->count()))
        m_stale = true;
    if (!wanted.isEmpty())
        readTexts();
    m_list->setUpdatesEnabled(false);
    for (int row = 0; row < m_list->count(); ++row) {
        const bool hide = !wanted.isEmpty() && !m_rowTexts[size_t(row)].contains(wanted);
        if (m_list->isRowHidden(row) != hide)
            m_list->setRowHidden(row, hide);
    }
    m_list->setUpdatesEnabled(true);
}

// Read once per rebuild, in list order, so each keystroke only compares texts.
void VehicleSearchBox::readTexts()
{
    if (!m_stale)
        return;
    const QHash<QString, QString> texts = m_searchTexts();
    m_rowTexts.resize(size_t(m_list->count()));
    for (int row = 0; row < m_list->count(); ++row) {
        const QString plate = m_list->item(row)->text();
        m_rowTexts[size_t(row)] = texts.value(plate, plate).toLower();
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
            plates << m_list->item(row)->text();
    return plates;
}

void VehicleSearchBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        clear();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QStringList plates = shownPlates();
        if (!text().isEmpty() && plates.size() == 1)
            emit openRequested(plates.first());
        return;
    }
    QLineEdit::keyPressEvent(event);
}
