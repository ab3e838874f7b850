// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"

#include <QSqlDatabase>

// The state of a connection to the database server that the Qt driver does not tell: whether the
// link has broken, and whether our own transaction is open on it. A broken link is opened again
// only between transactions, so the rest of a transaction never runs outside it.
namespace ServerLink {

// True when the server connection has broken (server stopped, network gone).
bool lost(const QSqlDatabase& db);

// The database another one replaced while the link was broken (a restore from another PC): the
// link opened again reaches a database of the same name that is another one. Its text says who
// put it there and when, that the action under way was not made, and what the clerk should do.
class Replaced : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Opens a broken connection again; false while the server cannot be reached. Throws Replaced
// (the link stays open, on the new database, and says so only once) when the database it reaches
// now is not the one it reached before: nothing meant for the old one is sent to it.
bool reconnect(const QSqlDatabase& db);

// Remembers which database the open connection `db` reaches (its identity on the server), for
// reconnect() to compare: on every connection as it opens, and on one a restore opened again.
void remember(const QSqlDatabase& db);

// Marks the database `database` that is about to take the place of another one: who (the
// login of `admin` and this computer) and when, for what the other PCs are told.
// `admin` is a connection to the same server. Throws DatabaseError.
void markReplacement(const QSqlDatabase& admin, const QString& database);

// Our transactions on the connection, counted so that the outermost one knows it is outermost and
// a broken link inside one stays broken until it ends.
int transactionDepth(const QSqlDatabase& db);
void enterTransaction(const QSqlDatabase& db);
void leaveTransaction(const QSqlDatabase& db);

} // namespace ServerLink
