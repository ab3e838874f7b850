#pragma once

#include "sqlitebackup.h"

#include <QHash>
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
};

// Reads the rows of the register's tables in the archive `archive` into a new database on the
// server of `url`, made with the register's layout and the register's encoding and collation.
// On any failure the new database is dropped again and AppError (Chinese text) or
// SqliteBackup::Cancelled is thrown. The role needs the right to create databases.
Loaded load(const QString& url, const QString& archive, SqliteBackup::Job* job = nullptr);

// Drops a database load() made that is not wanted after all.
void discard(const QString& url, const QString& database);

// Puts the loaded database in the register's place: no new sessions on the register, every
// other session on it ended (the programs of other PCs connect again at their next action and
// find the new register), the register renamed aside, the loaded database given its name, then
// the old one dropped (should that fail, it stays under the name it was renamed to). A failure
// before the new one has the name leaves the register as it was.
// The caller's own connections to the register must be closed. Throws AppError.
void replace(const QString& url, const QString& database);

} // namespace ServerRestore
