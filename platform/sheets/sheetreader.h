#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// One row of a worksheet: its 1-based number and its cells by 0-based column. An empty or
// missing cell is a null value; others hold QString, double, bool, QDate, QDateTime or QTime.
struct SheetRow {
    int number = 0;
    QVector<QVariant> cells;

    QVariant cell(int column) const { return column < cells.size() ? cells[column] : QVariant(); }
};

// Reads the first worksheet of a spreadsheet file one row at a time.
class SheetReader {
public:
    virtual ~SheetReader() = default;

    // Opens `path` as .xlsx or legacy .xls, told apart by the file's content, not its name.
    // Throws AppError when the file cannot be read or is not a spreadsheet.
    static std::unique_ptr<SheetReader> open(const QString& path);

    // The next row the sheet holds, in order; rows the sheet leaves out are skipped. Returns false
    // at the end. Throws AppError, naming the row, when the file turns out damaged.
    virtual bool nextRow(SheetRow& row) = 0;
    // How many rows the sheet says it spans, or -1 when it does not say.
    virtual int rowCountHint() const { return -1; }
    // Whether rows may be asked for on another thread than the one that opened the reader (one
    // thread at a time).
    virtual bool readableOnAnyThread() const { return true; }
};

// The date an Excel serial day number stands for (whole days from 1899-12-30 in the usual
// 1900 date system, from 1904-01-01 in the 1904 one); a fraction gives a date with a time.
QVariant dateFromSerial(double serial, bool system1904 = false);

// The name a spreadsheet gives a cell: row 2, column 1 (both 1-based) is "A2".
QString cellReference(int row, int column);
