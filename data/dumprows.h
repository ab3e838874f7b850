// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The rows of the register's tables in a pg_dump archive, taken as data only. pg_restore writes
// the archive's table data out as text; each block there opens with a COPY line, which must name
// a table of the register and columns of it, and the rows that follow go into that table through
// a COPY statement of ours. No statement the archive carries is ever run: an archive from
// elsewhere could carry any.
namespace DumpRows {

struct Block {
    QString table;
    QStringList columns;
};

// The table and columns of a line "COPY public.<table> (<column>, …) FROM stdin;" as pg_restore
// writes it, with identifiers bare or in double quotes. Throws AppError (Chinese) for any other
// line, a table that is not the register's, a column the table does not have, or one named twice.
Block header(const QByteArray& line);

// Reads the entries `entries` (table data of the archive's contents) of `archive` into the tables
// of `db`, in one transaction: every table's rows, or none. The tables' triggers do not run for
// these rows: they are a copy of what was, not changes made now. Returns the tables filled.
// Throws AppError (Chinese), SqliteBackup::Cancelled when stopped.
QStringList load(const QSqlDatabase& db, const QString& archive, const QStringList& entries,
                 SqliteBackup::Job* job = nullptr);

} // namespace DumpRows
