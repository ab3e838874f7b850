// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "cellconversion.h"
#include "dataset.h"
#include "progress.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class SheetReader;
struct SheetRow;

// The vehicle register as a worksheet: row 1 the field names, then one vehicle per row, field i in
// column i.
namespace VehicleSheet {

QString sheetName();

// Writes every row of `vehicles` in its current order, as text, into a new .xlsx file at `path`
// without moving the dataset. The file appears only when complete: on an error (AppError) or a
// cancel (Cancelled) an existing file at `path` stays as it was.
void write(const Dataset& vehicles, const QString& path, const Progress& progress = {});

using Rows = QVector<QVector<QVariant>>;

// The vehicles of the first worksheet of a file, one at a time, each value converted to the type
// of its field in `layout`; columns are taken by position and the heading row is skipped. Row 2
// is always taken; the data ends before the first later row whose first cell is empty.
class VehicleRows {
public:
    // Throws AppError when the file cannot be read.
    VehicleRows(const QString& path, const Dataset& layout);
    ~VehicleRows();
    VehicleRows(const VehicleRows&) = delete;
    VehicleRows& operator=(const VehicleRows&) = delete;

    // The next vehicle and the sheet row it stands in; false after the last. Throws AppError
    // naming the row and column at fault.
    bool next(QVector<QVariant>& values, int& sheetRow);
    // The same in two steps, which may run on two threads: the next vehicle's cells as the sheet
    // holds them, numbered by their sheet row (false after the last), then their conversion (safe
    // on any one other thread). The converted texts of text fields are VehicleRegister::Utf8Value
    // referring to `cells`, stored as they came.
    bool nextCells(SheetRow& cells);
    void convert(const SheetRow& cells, QVector<QVariant>& values) const;
    // Passes the next vehicle by without converting it; false after the last.
    bool skip();
    // How many vehicles the sheet says it holds, or 0 when it does not say.
    int expected() const;
    // Whether next() may be called on another thread than the one that made this.
    bool readableOnAnyThread() const;

private:
    const SheetRow* rowNumbered(int number);
    bool advance(const SheetRow*& row);

    // The layout is copied: the rows may be read on another thread than the dataset's.
    QStringList m_names;
    QVector<Dataset::FieldType> m_types;
    CellConversion::Converter m_converter;
    std::unique_ptr<SheetReader> m_reader;
    std::unique_ptr<SheetRow> m_pending;
    bool m_hasPending = false;
    int m_number = 2;
};

// Reads every vehicle of `path` (see VehicleRows) into memory.
// Throws AppError naming the row and column at fault, or Cancelled.
Rows read(const QString& path, const Dataset& layout, const Progress& progress = {});

// How many vehicles import() would store from `path`: the rows are found as it finds them, and
// nothing is converted or stored. Throws AppError when the file cannot be read, or Cancelled.
int count(const QString& path, const Dataset& layout, const Progress& progress = {});

// Replaces the vehicle register in `db` with the vehicles of `path`, each stored as it is read
// (an .xlsx sheet is read a few rows ahead on a thread of its own), all in one transaction: on an
// error (AppError naming the row and column at fault) or a cancel (Cancelled) the register stays
// exactly as it was.
void import(const QString& path, const QSqlDatabase& db, const Dataset& layout, const Progress& progress = {});

} // namespace VehicleSheet
