// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverrestore.h"

#include "dumprows.h"
#include "errors.h"
#include "serverconnection.h"
#include "serverdump.h"
#include "schema.h"
#include "serverlayout.h"
#include "serverlink.h"
#include "trail.h"
#include "sql.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <memory>

namespace ServerRestore {

namespace {

// A connection of its own for one step, closed and forgotten at its end.
class Session {
public:
    explicit Session(const QString& url)
        : m_name(QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128)), m_db(Sql::openServer(url, m_name))
    {
    }
    ~Session()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    const QSqlDatabase& db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

QString identifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A database beside the register, named for this moment: ASCII after the register's own name,
// within the server's 63 bytes for a name.
QString besideName(const QString& registerName, const char* what)
{
    QString base = registerName;
    while (base.toUtf8().size() > 36)
        base.chop(1);
    return QStringLiteral("%1_%2_%3").arg(base, QLatin1String(what),
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

// The maintenance database of the server, where databases are made, renamed and dropped.
QString maintenanceDatabase(const QString& url)
{
    return Sql::serverDatabase(url) == QLatin1String("postgres") ? QStringLiteral("template1") : QStringLiteral("postgres");
}

// A session on the maintenance database; a refusal says what the restore needs it for.
std::unique_ptr<Session> maintenance(const QString& url)
{
    try {
        return std::make_unique<Session>(Sql::withServerDatabase(url, maintenanceDatabase(url)));
    } catch (const DatabaseError& e) {
        throw AppError(QStringLiteral("恢复数据要连接数据库服务器的维护数据库“%1”（恢复出的数据库在那里取得数据库“%2”的名字），"
                                      "但是连接不上：\n%3")
                           .arg(maintenanceDatabase(url), Sql::serverDatabase(url), e.text()));
    }
}

void exec(const QSqlDatabase& db, const QString& statement)
{
    Sql::exec(db, statement);
}

// Ends every session on `database` but the caller's, and waits until they are gone.
void endSessions(const QSqlDatabase& admin, const QString& database)
{
    const QString others = QStringLiteral(" from pg_stat_activity where datname = ? and pid <> pg_backend_pid()");
    Sql::exec(admin, QStringLiteral("select pg_terminate_backend(pid)") + others, {database});
    const QDeadlineTimer deadline(10000);
    while (Sql::scalar(admin, QStringLiteral("select count(*)") + others, {database}).toLongLong() > 0) {
        if (deadline.hasExpired())
            throw AppError(QStringLiteral("其他电脑与数据库“%1”的连接没能结束，没有恢复。请关闭其他电脑上的出租车管理后再试。")
                               .arg(database));
        QThread::msleep(100);
    }
}

} // namespace

QString restoreDatabase(const QString& registerName)
{
    QString base = registerName;
    while (base.toUtf8().size() > 50)
        base.chop(1);
    return base + QStringLiteral("_restore");
}

Since since(const QSqlDatabase& db, const QDateTime& taken)
{
    if (!taken.isValid())
        return {};
    // The records keep the server's local time as text: the copy's moment in the same words.
    QSqlQuery counts = Sql::exec(
        db, QStringLiteral("with copy as (select to_char(to_timestamp(?), 'YYYY-MM-DD HH24:MI:SS') as 时间)"
                           " select (select count(*) from 缴费经手 h join 买费 f on f.rowid = h.行号, copy where h.时间 > copy.时间),"
                           " (select count(*) from 操作记录 r, copy where r.时间 > copy.时间"
                           " and not (r.表名 = '买费' and r.动作 = '增加'))"),
        {double(taken.toSecsSinceEpoch())});
    if (!counts.next())
        return {};
    return {counts.value(0).toLongLong(), counts.value(1).toLongLong()};
}

Loaded load(const QString& url, const QString& archive, SqliteBackup::Job* job)
{
    const QString registerName = Sql::serverDatabase(url);
    const ServerDump::Listing listing = ServerDump::list(archive, job);
    const QStringList& contents = listing.entries;
    QStringList entries;
    for (const QString& table : ServerLayout::tables()) {
        const QString entry = ServerDump::tableDataEntry(contents, table);
        // A copy made before the register had accounts or its records restores without them.
        if (entry.isEmpty() && !Schema::laterTables().contains(table))
            throw AppError(QStringLiteral("它不是出租车管理数据的备份：其中没有表“%1”的数据。").arg(table));
        if (!entry.isEmpty())
            entries << entry;
    }

    Loaded loaded;
    loaded.database = restoreDatabase(registerName);
    loaded.taken = listing.created;
    {
        const std::unique_ptr<Session> session = maintenance(url);
        const QSqlDatabase& admin = session->db();
        // A database of that name left by a restore broken off (the program ended) goes; one that
        // is being filled is another PC's restore.
        if (Sql::scalar(admin, QStringLiteral("select count(*) from pg_stat_activity where datname = ?"), {loaded.database}).toLongLong() > 0)
            throw AppError(QStringLiteral("另一台电脑正在恢复数据。请等它恢复完，再决定是否还要恢复。"));
        if (Sql::scalar(admin, QStringLiteral("select count(*) from pg_database where datname = ?"), {loaded.database}).toLongLong() > 0)
            exec(admin, QStringLiteral("DROP DATABASE %1").arg(identifier(loaded.database)));
        QSqlQuery like = Sql::exec(admin,
                                   QStringLiteral("select pg_encoding_to_char(encoding), datcollate, datctype from pg_database"
                                                  " where datname = ?"),
                                   {registerName});
        if (!like.next())
            throw AppError(QStringLiteral("数据库服务器上没有数据库“%1”。").arg(registerName));
        exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING %2 LC_COLLATE %3 LC_CTYPE %4")
                             .arg(identifier(loaded.database), literal(like.value(0).toString()),
                                  literal(like.value(1).toString()), literal(like.value(2).toString())));
    }
    const QString fresh = Sql::withServerDatabase(url, loaded.database);
    try {
        // The register's own layout first: the copy brings rows, nothing else.
        ServerLayout::createDatabase(fresh);
        const Session session(fresh);
        DumpRows::load(session.db(), archive, entries, job);
        if (!ServerLayout::exists(session.db()))
            throw AppError(QStringLiteral("恢复出的数据库没有出租车管理的数据表。"));
        for (const QString& table : ServerLayout::tables()) {
            // New rows continue after the keys the copy brought.
            Sql::exec(session.db(), QStringLiteral("select setval(pg_get_serial_sequence(?, 'rowid'),"
                                                   " coalesce((select max(rowid) from %1), 0) + 1, false)")
                                        .arg(identifier(table)),
                      {identifier(table)});
            loaded.rows.insert(table, Sql::scalar(session.db(), QStringLiteral("select count(*) from %1").arg(identifier(table)))
                                          .toLongLong());
        }
    } catch (...) {
        try {
            discard(url, loaded.database);
        } catch (const std::exception& e) {
            qWarning("the restore's database %s stays: %s", qPrintable(loaded.database), e.what());
        }
        throw;
    }
    return loaded;
}

void discard(const QString& url, const QString& database)
{
    const std::unique_ptr<Session> admin = maintenance(url);
    exec(admin->db(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(identifier(database)));
}

void replace(const QString& url, const QString& database, const QString& what)
{
    const QString registerName = Sql::serverDatabase(url);
    const QString aside = besideName(registerName, "old");
    const std::unique_ptr<Session> admin = maintenance(url);
    const QSqlDatabase& db = admin->db();
    // The record and the mark are in the new register from the moment it has the name: a PC that
    // connects again finds them with it.
    {
        const Session loaded(Sql::withServerDatabase(url, database));
        Trail::record(loaded.db(), QString(), QStringLiteral("恢复数据"), what);
    }
    ServerLink::markReplacement(db, database);
    exec(db, QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(identifier(registerName)));
    bool renamed = false;
    try {
        endSessions(db, registerName);
        exec(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(identifier(registerName), identifier(aside)));
        renamed = true;
        exec(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(identifier(database), identifier(registerName)));
    } catch (...) {
        try {
            if (renamed)
                exec(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(identifier(aside), identifier(registerName)));
            exec(db, QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(identifier(registerName)));
        } catch (const std::exception& e) {
            qWarning("the register could not be put back as it was: %s", e.what());
        }
        throw;
    }
    // The new register has the name; the old one, renamed aside, is no longer needed (the caller
    // kept a copy of it before). Should it not go, it only takes room under its own name.
    try {
        exec(db, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(identifier(aside)));
    } catch (const std::exception& e) {
        qWarning("the replaced register stays as %s: %s", qPrintable(aside), e.what());
    }
}

} // namespace ServerRestore
