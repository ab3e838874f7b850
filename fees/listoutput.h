// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "longwork.h"
#include "printing.h"

#include <QString>
#include <QStringList>
#include <vector>

class QTableWidget;
class QWidget;

// A list of rows a window shows, given out the three ways the office asks for: printed as plain
// text (or as a form of its own), written as a PDF file and as an .xlsx spreadsheet (the last two
// through a file dialog). A long list shows its progress with 取消 (LongWork); 取消 ends the work
// with nothing printed and no file written.
struct ListOutput {
    QString title;   // document name, sheet name and start of the suggested file name
    QString heading; // first line of the printout
    QStringList columns;
    std::vector<QStringList> rows;
    // Rows the spreadsheet has below the list (a sum counted against it), after an empty row.
    std::vector<QStringList> footer = {};
    // A printed form drawn in place of the plain lines, on paper and in the PDF.
    Printing::Draw form = {};

    // The printout's lines: the heading, the column names, the rows, columns separated by spaces.
    QStringList lines() const;
    // Throw AppError when the file cannot be written, and what `step` throws; `step`, when given,
    // is told of each row (the spreadsheet) or page (the PDF of the plain lines).
    void writeXlsx(const QString& path, const WorkStep& step = {}) const;
    void writePdf(const QString& path, const WorkStep& step = {}) const;

    // After 取消 these throw LongWork::Cancelled, which ends the button's action without a word.
    void print() const;
    void exportXlsx(QWidget* parent) const;
    void exportPdf(QWidget* parent) const;

    // Shows the columns and rows in `table`, numbers (columns `firstNumber` to `lastNumber`, to the
    // last column when -1) to the right.
    void show(QTableWidget* table, int firstNumber = -1, int lastNumber = -1) const;
};
