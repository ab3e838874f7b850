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
    return !handle || ServerLibrary::calls().status(handle) == CONNECTION_BAD;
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
