#include "serverlink.h"

#include "serverhandle.h"
#include "serverlibrary.h"

#include <QHash>
#include <QMutex>

namespace ServerLink {

namespace {

QMutex depthLock;
QHash<QString, int>& depths()
{
    static QHash<QString, int> byConnection;
    return byConnection;
}

} // namespace

bool lost(const QSqlDatabase& db)
{
    PGconn* handle = Sql::serverHandleOf(db);
    if (!handle)
        return true;
    const ServerLibrary::Calls& calls = ServerLibrary::calls();
    // What the server sent while the link was idle is read first, so a link the server ended is
    // known lost before a statement goes out on it: one read takes the server's last words, the
    // next finds the link closed.
    for (int read = 0; read < 2 && calls.status(handle) == CONNECTION_OK; ++read)
        calls.consumeInput(handle);
    return calls.status(handle) == CONNECTION_BAD;
}

bool reconnect(const QSqlDatabase& db)
{
    QSqlDatabase link = db; // the same connection: closing and opening it serves every copy
    link.close();
    return link.open() && !lost(link);
}

int transactionDepth(const QSqlDatabase& db)
{
    QMutexLocker locker(&depthLock);
    return depths().value(db.connectionName());
}

void enterTransaction(const QSqlDatabase& db)
{
    QMutexLocker locker(&depthLock);
    ++depths()[db.connectionName()];
}

void leaveTransaction(const QSqlDatabase& db)
{
    QMutexLocker locker(&depthLock);
    auto it = depths().find(db.connectionName());
    if (it != depths().end() && --*it <= 0)
        depths().erase(it);
}

} // namespace ServerLink
