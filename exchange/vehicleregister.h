// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "progress.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// Writes to the vehicle table that replace it as a whole.
namespace VehicleRegister {

// A text value stored as the UTF-8 it is held in elsewhere (a row read from a sheet), without
// becoming a QString on the way; valid until the row source is called again.
struct Utf8Value {
    const char* data = nullptr;
    qsizetype size = 0;
};

// Gives the next row to store (values in the order of the fields) and the sheet row it came from;
// false when there are no more. May throw: the replacement is then undone.
using RowSource = std::function<bool(QVector<QVariant>& values, int& sheetRow)>;

// Empties the vehicle table and stores the rows `next` gives in its place, all in one
// transaction, so rows are stored as they are read and never held together: on an error
// (DatabaseError naming the sheet row, or whatever `next` threw) or a cancel (Cancelled) the
// table stays exactly as it was. `expected` is how many rows the progress counts on (0 when
// unknown). The rows of the drivers, fees, tickets and previous owners are left alone.
void replaceAll(const QSqlDatabase& db, const QStringList& fields, const RowSource& next, int expected,
                const Progress& progress = {});

// The same for rows held in memory, the first from sheet row `firstSheetRow`.
void replaceAll(const QSqlDatabase& db, const QStringList& fields, const QVector<QVector<QVariant>>& rows,
                int firstSheetRow, const Progress& progress = {});

} // namespace VehicleRegister

Q_DECLARE_METATYPE(VehicleRegister::Utf8Value)
