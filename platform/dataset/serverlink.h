#pragma once

#include <QSqlDatabase>

// The state of a connection to the database server that the Qt driver does not tell: whether the
// link has broken, and whether our own transaction is open on it. A broken link is opened again
// only between transactions, so the rest of a transaction never runs outside it.
namespace ServerLink {

// True when the server connection has broken (server stopped, network gone).
bool lost(const QSqlDatabase& db);

// Opens a broken connection again; false while the server cannot be reached.
bool reconnect(const QSqlDatabase& db);

// Our transactions on the connection, counted so that the outermost one knows it is outermost and
// a broken link inside one stays broken until it ends.
int transactionDepth(const QSqlDatabase& db);
void enterTransaction(const QSqlDatabase& db);
void leaveTransaction(const QSqlDatabase& db);

} // namespace ServerLink
