// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "report.h"

#include <QDialog>
#include <QSet>

class DataGrid;
class Navigator;
class QLabel;
class QPushButton;
class TData1;

// The fee records of the current vehicle: lists, edits, adds and deletes its payments, shows the
// receipt number of the one chosen, reprints its receipt and voids it (an administrator's). The
// payments of closed days stay as they are. Shown modally from the vehicle window (exec()); each
// showing re-reads the payments, so those booked meanwhile are listed.
class Tfmoney : public QDialog {
    Q_OBJECT
public:
    explicit Tfmoney(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void printButtonClick();
    void voidButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing stores a changed payment row, as a move does; a row that cannot be stored keeps
    // the window open with its error.
    void done(int result) override;

private:
    // The line under the grid: the current payment's receipt number, and whether it was voided.
    void showReceiptLine();
    // Which of the vehicle's payments were voided, read again with its rows: the totals row
    // leaves them out, as every sum does.
    void readVoided();

    TData1& m_data;
    QSet<qint64> m_voided;
    Report m_report;
    Navigator* navigator;
    DataGrid* feeGrid;
    QPushButton* printButton;
    QPushButton* voidButton;
    QLabel* receiptLine;
};
