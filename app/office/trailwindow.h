// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "listoutput.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TData1;

// 操作记录: who changed what in the register and when, newest first, filtered by a date range, a
// clerk and a plate; prints and exports to .xlsx. A double-click or Enter on an entry shows it
// whole (TTrailEntry).
class TTrailWindow : public QDialog {
    Q_OBJECT
public:
    explicit TTrailWindow(TData1& data, QWidget* parent = nullptr);

    // The most entries one listing shows.
    static constexpr int kShownAtMost = 5000;

    void reload();
    // The entry of `row` whole, in a window of its own.
    void showEntry(int row);
    const ListOutput& output() const { return m_output; }

    QDateEdit* fromDate;
    QDateEdit* toDate;
    QLineEdit* clerkEdit;
    QLineEdit* plateEdit;
    QPushButton* queryButton;
    QTableWidget* table;
    QLabel* countLabel;
    QPushButton* printButton;
    QPushButton* exportButton;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TData1& m_data;
    ListOutput m_output;
};
