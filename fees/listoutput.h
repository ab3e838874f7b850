#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QTableWidget;
class QWidget;

// A list of rows a window shows, given out the three ways the office asks for: printed as plain
// text, written as a PDF file and as an .xlsx spreadsheet (the last two through a file dialog).
struct ListOutput {
    QString title;   // document name, sheet name and start of the suggested file name
    QString heading; // first line of the printout
    QStringList columns;
    std::vector<QStringList> rows;

    // The printout's lines: the heading, the column names, the rows, columns separated by spaces.
    QStringList lines() const;
    // Throws AppError when the file cannot be written.
    void writeXlsx(const QString& path) const;
    void writePdf(const QString& path) const;

    void print() const;
    void exportXlsx(QWidget* parent) const;
    void exportPdf(QWidget* parent) const;

    // Shows the columns and rows in `table`, numbers (columns from `firstNumber` on) to the right.
    void show(QTableWidget* table, int firstNumber = -1) const;
};
