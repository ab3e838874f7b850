// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Copies of a database on a PostgreSQL server through the server's own client programs, pg_dump
// and pg_restore, run as child processes of the caller's thread with a time bound, stoppable
// through a Job. They reach the server by the URL the program itself uses, as the login the
// program is signed in with (Sql::ChildLogin): the password, if the server wants one, is found by
// libpq in a private password file or ~/.pgpass, never on a command line or in the environment.
namespace ServerDump {

// How long each kind of run may take before it is stopped.
constexpr int dumpMs = 60 * 60 * 1000;
constexpr int restoreMs = 30 * 60 * 1000;
constexpr int listMs = 60 * 1000;

// Writes the database of `url` to `target` in pg_dump's own (custom) format, under
// SqliteBackup::partName(target) until its table of contents has been read back whole, then
// renamed: `target` is either a whole, readable copy or untouched. Throws AppError with a Chinese
// text (client programs missing or older than the server, disk full, time up, server refusing),
// SqliteBackup::Cancelled when stopped.
void dump(const QString& url, const QString& target, SqliteBackup::Job* job = nullptr);

// The same for a copy kept aside: it never replaces a file, and takes KeptName::firstFree(`wanted`)
// when it is complete. Returns the name taken.
QString dumpKept(const QString& url, const QString& wanted, SqliteBackup::Job* job = nullptr);

// The table of contents of the archive at `archive` (pg_restore --list), one entry a line,
// comments left out. The archive may come from anywhere: the reading is bounded in time and
// memory. Throws AppError with a Chinese text when it is no archive, damaged, or made by a newer
// server than the client programs read.
QStringList contents(const QString& archive, SqliteBackup::Job* job = nullptr);

// The table of contents as contents() gives it, and when the archive was made (invalid when the
// archive does not say).
struct Listing {
    QStringList entries;
    QDateTime created;
};
Listing list(const QString& archive, SqliteBackup::Job* job = nullptr);

// The entry of contents() that holds the rows of table `table` in schema public; empty if none.
QString tableDataEntry(const QStringList& contents, const QString& table);

// Hands each line of the entries `entries` (lines of contents()) of `archive`, as pg_restore writes
// them out as text (for table data: a COPY line, the rows in COPY's text form, then "\."), to
// `line`, as they come; nothing is run on a server. Throws AppError with a Chinese text,
// SqliteBackup::Cancelled when stopped, and whatever `line` throws.
void readEntries(const QString& archive, const QStringList& entries, const std::function<void(const QByteArray&)>& line,
                 SqliteBackup::Job* job = nullptr);

} // namespace ServerDump
