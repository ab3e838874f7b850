// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverlink.h"

#include "serverhandle.h"
#include "serverlibrary.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

namespace ServerLink {

namespace {

QMutex depthLock;
QHash<QString, int>& depths()
{
    static QHash<QString, int> byConnection;
    return byConnection;
}

// The database a connection reaches, kept with the connection's driver: the server's key of the
// database (a database put in place under the same name has another) and its mark.
const char* const kIdentity = "taxi.databaseIdentity";

struct Identity {
    QString key;
    QString mark;  // "<who>\t<yyyy-MM-dd HH:mm:ss>" of a database put in another's place
};

// Read on the connection itself, never through Sql::exec: this is what that runs before a statement.
Identity identityOf(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select oid::text, coalesce(shobj_description(oid, 'pg_database'), '')"
                                   " from pg_database where datname = current_database()"))
        || !query.next())
        return {};
    return {query.value(0).toString(), query.value(1).toString()};
}

QString identifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// What the clerk of a PC whose database was replaced is told, before anything else.
QString replacedText(const QString& mark)
{
    const QString who = mark.section(QLatin1Char('\t'), 0, 0);
    const QDateTime when = QDateTime::fromString(mark.section(QLatin1Char('\t'), 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString what = who.isEmpty() || !when.isValid()
        ? QStringLiteral("数据库服务器上的数据已被替换（例如从备份恢复）。")
        : QStringLiteral("数据已由 %1 在 %2 从备份恢复。")
              .arg(who, when.date() == QDate::currentDate() ? when.toString(QStringLiteral("HH:mm"))
                                                            : when.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return what
        + QStringLiteral("\n刚才这一步没有做，什么也没有保存，窗口中录入的内容还在。请先核对最近几笔缴费和修改是否还在"
                         "（备份之后录入的不在恢复后的数据中），再把这一步重做一遍。");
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
    if (!link.open() || lost(link))
        return false;
    const QString before = link.driver()->property(kIdentity).toString();
    const Identity now = identityOf(link);
    link.driver()->setProperty(kIdentity, now.key);
    if (!before.isEmpty() && !now.key.isEmpty() && now.key != before)
        throw Replaced(replacedText(now.mark));
    return true;
}

void remember(const QSqlDatabase& db)
{
    db.driver()->setProperty(kIdentity, identityOf(db).key);
}

void markReplacement(const QSqlDatabase& admin, const QString& database)
{
    QSqlQuery query(admin);
    const QString who = query.exec(QStringLiteral("select session_user")) && query.next() ? query.value(0).toString() : QString();
    const QString mark = QStringLiteral("%1（电脑 %2）\t%3")
                             .arg(who, QSysInfo::machineHostName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!query.exec(QStringLiteral("COMMENT ON DATABASE %1 IS %2").arg(identifier(database), literal(mark))))
        throw DatabaseError(QStringLiteral("无法标记恢复出的数据库：%1").arg(query.lastError().text()));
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
