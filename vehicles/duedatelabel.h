// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QLabel>

class Dataset;

// Beside one of the vehicle's dates (年审日期, 营审日期, 投保日, 二维日期): when the next one falls
// due, worked out as the reminders work it out, from the record on show or being typed. Read-only;
// red once the date has passed.
class DueDateLabel : public QLabel {
    Q_OBJECT
public:
    DueDateLabel(Dataset* vehicles, const QString& lastField, QWidget* parent = nullptr);

private:
    void refresh();

    Dataset* m_vehicles;
    QString m_lastField;
};
