// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class RegisterUse;

// What comes before any replacement of the register's content (an earlier version's data, a
// spreadsheet): no other running program may be working on it, and what it holds is kept aside
// first, so that nothing is lost by a wrong file or a wrong answer.
namespace RegisterReplacement {

// Whether another running taxi has the register of `db` open: on a data file one that holds the
// file's side lock (`own` is this program's own lock on it); on a server another session of the
// program on the same database.
bool openElsewhere(const QSqlDatabase& db, const RegisterUse* own);

// The refusal shown then.
QString inUseText();

// Where keepCopy() will keep the data file of `db`: 备份/ beside it, under a name of this moment
// that no file has yet. Empty on a server, where the server's own backups keep the data.
QString copyPath(const QSqlDatabase& db);

// Copies the data file of `db` to `path` (from copyPath()) while it stays open, never over another
// file: should a copy made meanwhile (a second replacement within the same second) have that name,
// this one takes the next free name. Returns the name taken, for the message after the
// replacement; `progress` hears the pages copied and the pages in all. Nothing on a server (an
// empty name). Throws AppError.
QString keepCopy(const QSqlDatabase& db, const QString& path, const std::function<void(int done, int total)>& progress = {});

// For the question before a replacement: where the present data will be kept (`path` from
// copyPath()), or that a server's data is not copied.
QString copyLine(const QString& path);
// For the message after it: where the data was kept; empty on a server.
QString keptLine(const QString& path);

} // namespace RegisterReplacement
