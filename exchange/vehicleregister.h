#pragma once

#include "progress.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Writes to the vehicle table that replace it as a whole.
namespace VehicleRegister {

// Empties the vehicle table and stores `rows` (values in the order of `fields`) in its place, all
// in one transaction: on an error (DatabaseError naming the sheet row, counted from
// `firstSheetRow`) or a cancel (Cancelled) the table stays exactly as it was. The rows of the
// drivers, fees, tickets and previous owners are left alone.
void replaceAll(const QSqlDatabase& db, const QStringList& fields, const QVector<QVector<QVariant>>& rows,
                int firstSheetRow, const Progress& progress = {});

} // namespace VehicleRegister
