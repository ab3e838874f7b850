// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

// Replacing the register on a database server by a copy pg_dump made: the copy's rows go into a
// new database of the register's own layout first, and only once they are all there does that
// database take the register's name. A copy may come from anywhere: only the rows of the
// register's tables are read from it (DumpRows), never its own tables, functions, triggers or
// statements.
namespace ServerRestore {

struct Loaded {
    QString database;             // the new database, beside the register
    QHash<QString, qint64> rows;  // per table of the register
    QDateTime taken;              // when the copy was made (invalid when the archive does not say)
};

// What the register holds that a copy taken at `taken` lacks: its payments booked since (by
// 缴费经手's 时间) and the other changes recorded since (操作记录's 时间), by the server's clock.
struct Since {
    qint64 payments = 0;
    qint64 changes = 0;
};
Since since(const QSqlDatabase& db, const QDateTime& taken);

// The database load() fills before it takes the register's place: "<register>_restore", a name
// the server's access rules (pg_hba.conf) can list beside the register's.
QString restoreDatabase(const QString& registerName);

// Reads the rows of the register's tables in the archive `archive` into a new database on the
// server of `url` (restoreDatabase()), made with the register's layout and the register's encoding
// and collation. On any failure the new database is dropped again and AppError (Chinese text) or
// SqliteBackup::Cancelled is thrown; so it is when another PC is restoring at the same time. The
// role needs the right to create databases, and the server must let it connect to the register,
// the new database and the server's maintenance database (postgres), where databases are renamed.
Loaded load(const QString& url, const QString& archive, SqliteBackup::Job* job = nullptr);

// Drops a database load() made that is not wanted after all.
void discard(const QString& url, const QString& database);

// Puts the loaded database in the register's place: it gets the record `what` of the restore and
// the mark of who restored it when (ServerLink::markReplacement), no new sessions on the register,
// every other session on it ended (the programs of other PCs find at their next action that
// their link reaches another database, say so and send nothing of that action), the register
// renamed aside, the loaded database given its name, then the old one dropped (should that fail,
// it stays under the name it was renamed to). A failure before the new one has the name leaves the
// register as it was.
// The caller's own connections to the register must be closed. Throws AppError.
void replace(const QString& url, const QString& database, const QString& what);

} // namespace ServerRestore
