// SPDX-License-Identifier: GPL-2.0-or-later
#include "duedatelabel.h"

#include "dataset.h"
#include "datasetmodel.h"
#include "renewals.h"

// Shows one due date of the current vehicle and works it out afresh at each change the dataset
// reports. The constructor ties the dataset's signals to refresh() and runs it once for the first
// display. refresh() lets Renewals::vehicleDue read the fields through a callback and keeps the
// result whose lastField equals this label's.
DueDateLabel::DueDateLabel(Dataset* vehicles, const QString& lastField, QWidget* parent)
    : QLabel(parent), m_vehicles(vehicles), m_lastField(lastField)
{
    setObjectName(lastField + QStringLiteral("到期"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The braced list needs one common pointer type, so only signals of the same signature can
    // share this loop.
    for (auto signal : {&Dataset::currentChanged, &Dataset::rowChanged, &Dataset::fieldChanged})
        connect(vehicles, signal, this, &DueDateLabel::refresh);
    connect(vehicles, &Dataset::rowsReset, this, &DueDateLabel::refresh);
    connect(vehicles, &Dataset::stateChanged, this, &DueDateLabel::refresh);
    refresh();
}

void DueDateLabel::refresh()
{
    QDate due;
    QString what;
    if (m_vehicles->isOpen() && m_vehicles->currentRow() >= 0) {
        const auto dues = Renewals::vehicleDue([this](const QString& field) {
            const int f = m_vehicles->fieldIndex(field);
            // A field the dataset lacks reads as a null value instead of being fetched with a
            // negative index.
            return f >= 0 ? m_vehicles->fieldValue(f) : QVariant();
        });
        for (const Renewals::VehicleDue& d : dues)
            if (d.lastField == m_lastField) {
                due = d.date;
                what = d.what;
            }
    }
    // A closed dataset, no current row and no matching date all end here. The accessible name goes
    // too, or a screen reader would still announce the previous vehicle's date.
    if (!due.isValid()) {
        clear();
        setAccessibleName(QString());
        return;
    }
    const QString date = DatasetTableModel::displayText(due, Dataset::FieldType::Date);
    setText(QStringLiteral("到期 ") + date);
    setAccessibleName(QStringLiteral("下次%1 %2").arg(what, date));
    // A date equal to today is still grey; it turns red the day after.
    setStyleSheet(due < QDate::currentDate() ? QStringLiteral("QLabel { color: #c62828; }")
                                             : QStringLiteral("QLabel { color: #555; }"));
}
