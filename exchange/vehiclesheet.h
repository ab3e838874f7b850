#pragma once

#include "dataset.h"
#include "progress.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The vehicle register as a worksheet: row 1 the field names, then one vehicle per row, field i in
// column i.
namespace VehicleSheet {

QString sheetName();

// Writes every row of `vehicles` in its current order, as text, into a new .xlsx file at `path`
// without moving the dataset. The file appears only when complete: on an error (AppError) or a
// cancel (Cancelled) an existing file at `path` stays as it was.
void write(const Dataset& vehicles, const QString& path, const Progress& progress = {});

using Rows = QVector<QVector<QVariant>>;

// Reads the vehicles of the first worksheet of `path`, each value converted to the type of its
// field in `layout`; columns are taken by position and the heading row is skipped. Row 2 is
// always taken; the data ends before the first later row whose first cell is empty.
// Throws AppError naming the row and column at fault, or Cancelled.
Rows read(const QString& path, const Dataset& layout, const Progress& progress = {});

} // namespace VehicleSheet
