#pragma once

#include "report.h"

#include <QDialog>

class DataGrid;
class Navigator;
class QPushButton;
class TData1;

// The fee records of the current vehicle: lists, edits, adds and deletes its payments and
// reprints the receipt of the one chosen. Shown modally from the vehicle window (exec()); each
// showing re-reads the payments, so those booked meanwhile are listed.
class Tfmoney : public QDialog {
    Q_OBJECT
public:
    explicit Tfmoney(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void printButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing stores a changed payment row, as a move does; a row that cannot be stored keeps
    // the window open with its error.
    void done(int result) override;

private:
    TData1& m_data;
    Report m_report;
    Navigator* navigator;
    DataGrid* feeGrid;
    QPushButton* printButton;
};
