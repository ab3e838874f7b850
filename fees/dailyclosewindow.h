// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dailyclose.h"
#include "listoutput.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TData1;

// 日结: per clerk and fee kind, the count and sum of the payments of a day or a period, with the
// total and the receipt numbers, the voided and the missing ones; the cash counted against the
// total; prints the 日结单, saves it as PDF and exports to .xlsx. A clerk sees the payments they
// took, an administrator everyone's. An administrator closes the day shown (关账) and reopens it.
class TDailyClose : public QDialog {
    Q_OBJECT
public:
    explicit TDailyClose(TData1& data, QWidget* parent = nullptr);

    // Reads the totals of the chosen period afresh.
    void reload();
    const DailyClose::Totals& totals() const { return m_totals; }
    // The list as shown, with the cash typed; throws AppError when the cash is no amount.
    ListOutput output() const;

    // 关账 and 反关账 of the one day shown, each asked first; refused for a range.
    void closeDay();
    void reopenDay();
    // Who may not close days: both buttons stay disabled with `why` as their tooltip.
    void refuseClosing(const QString& why);

    QDateEdit* fromDate;
    QDateEdit* toDate;
    QPushButton* queryButton;
    QLabel* dayState;      // 已关账 / 未关账 of the one day shown
    QTableWidget* table;
    QLabel* numberNotes;   // voided and missing receipt numbers
    QLineEdit* cashEdit;   // 实收现金
    QLabel* difference;    // 差额
    QPushButton* closeDayButton;
    QPushButton* reopenDayButton;
    QPushButton* printButton;
    QPushButton* pdfButton;
    QPushButton* exportButton;

signals:
    // A day was closed or reopened here.
    void closedDaysChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<std::int64_t> cash() const;
    void showDifference();
    void showClosing();
    // Reads the dates' period and gives the one day it is; refuses a range.
    QDate oneDay(const QString& caption);

    TData1& m_data;
    DailyClose::Totals m_totals;
    bool m_dayClosed = false;
    QString m_closingRefused; // why this clerk may not close days; empty when they may
};
