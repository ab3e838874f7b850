// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QString>

// Whether a file may stand in for data.vhx, and its rows read into a file of the program's own
// layout. A register from elsewhere (a copy to restore from) is never taken whole: whatever its
// catalogue brings beyond the rows of the program's tables and columns (triggers, views, checks,
// extra columns) stays behind.
namespace DataFileCheck {

// Empty when the file holds every table and column of the program's layout, as stored tables,
// and its pages pass the quick check; otherwise the reason, in Chinese. Reads the file only.
QString problem(const QString& path, SqliteBackup::Job* job = nullptr);

// Makes the new file `target` from the program's layout (schema.sql) and copies into it the rows
// of `foreign`, column by column. Throws AppError with the reason when `foreign` is unfit
// (nothing made), Cancelled when the job is stopped.
SqliteBackup::TableCopy copyInto(const QString& foreign, const QString& target, SqliteBackup::Job* job = nullptr);

} // namespace DataFileCheck
