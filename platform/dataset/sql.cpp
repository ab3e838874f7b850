// SPDX-License-Identifier: GPL-2.0-or-later
#include "sql.h"

#include "errors.h"
#include "sqlerrors.h"
#include "serverconnection.h"
#include "serverlink.h"
#include "sqlitehandle.h"
#include "textreplace.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>
#include <QUuid>
#include <mutex>
#include <sqlite3.h>

namespace Sql {

namespace {

// Every connection to the engine is used by the one thread that opened it (the program's thread,
// or a worker with a connection of its own), so the engine's lock around each call is pure cost:
// about a fifth of reading a register. Set before the engine starts, when the program loads.
const bool connectionsKeptToOneThread = sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK;

// YEAR(d) and MONTH(d) of an ISO date text; NULL for anything that is not a date.
void datePart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int part)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QDate date = QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
    if (!date.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? date.year() : date.month());
}

void yearFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    datePart(ctx, argc, argv, 0);
}

void monthFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    datePart(ctx, argc, argv, 1);
}

struct SessionIdentity {
    std::mutex lock;
    QByteArray login;
    QByteArray computer = QSysInfo::machineHostName().toUtf8();
};

SessionIdentity& session()
{
    static SessionIdentity identity;
    return identity;
}

void identityText(sqlite3_context* ctx, QByteArray SessionIdentity::*field)
{
    SessionIdentity& identity = session();
    const std::lock_guard guard(identity.lock);
    const QByteArray& text = identity.*field;
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void clerkFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    identityText(ctx, &SessionIdentity::login);
}

void computerFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    identityText(ctx, &SessionIdentity::computer);
}

// Refuses, before anyone types anything, a file that could be read but not saved: read-only
// (the file, or the folder where the engine keeps its journal beside it) or held by another
// program's write. Taking the write lock for a moment shows both, and changes nothing.
void checkWritable(const QSqlDatabase& db, const QString& path)
{
    sqlite3* handle = handleOf(db);
    const QString folder = QFileInfo(path).absolutePath();
    if ((handle && sqlite3_db_readonly(handle, "main") == 1) || !QFileInfo(folder).isWritable())
        throw DatabaseError(SqlErrors::describe(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"), path));
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw SqlErrors::fromError(probe.lastError(), path);
    probe.exec(QStringLiteral("ROLLBACK"));
}

} // namespace

Dialect dialectOf(const QSqlDatabase& db)
{
    return isServer(db) ? Dialect::Server : Dialect::File;
}

void installDialect(const QSqlDatabase& db)
{
    sqlite3* engine = handleOf(db);
    if (!engine)
        throw DatabaseError(QStringLiteral("数据库连接不是 SQLite 连接"));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(engine, "YEAR", 1, flags, nullptr, yearFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(engine, "MONTH", 1, flags, nullptr, monthFunction, nullptr, nullptr, nullptr);
}

QString translate(const QString& statement, Dialect dialect)
{
    if (!statement.contains(QLatin1Char('#')))
        return statement;
    static const QRegularExpression literal(
        QStringLiteral("#\\s*(\\d{4})\\D{1,3}(\\d{1,2})\\D{1,3}(\\d{1,2})\\D?\\s*#"));
    return replaceMatches(statement, literal, [dialect](const QRegularExpressionMatch& m) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QString text = QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
        return dialect == Dialect::Server ? QStringLiteral("DATE ") + text : text;
    });
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QVariant toStorage(const QVariant& value, Dialect dialect)
{
    if (dialect == Dialect::Server) {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date().isValid() ? QVariant(value.toDateTime().date()) : QVariant();
        if (value.typeId() == QMetaType::QDate && !value.toDate().isValid())
            return {};
        return value;
    }
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDate d = value.toDateTime().date();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

namespace {

// The server's driver sends a statement with values as three: PREPARE, then EXECUTE with each
// value written out by the driver as a literal, then DEALLOCATE; across an office network each
// is a round trip. The same literals, written by the same driver, go into the statement itself
// instead: one round trip. Each stands in parentheses, so a negative number never meets a minus
// before it as a comment. Empty when the marks and the values do not pair up.
QString withValues(const QSqlDatabase& db, const QString& statement, const QVariantList& params)
{
    const QSqlDriver* driver = db.driver();
    QString out;
    out.reserve(statement.size() + params.size() * 16);
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            if (next == params.size())
                return {};
            const QVariant& value = params[next++];
            QSqlField field(QString(), value.metaType());
            if (!value.isNull())
                field.setValue(value);
            out += u'(' + driver->formatValue(field) + u')';
            continue;
        }
        out += c;
    }
    return next == params.size() ? out : QString();
}

bool run(QSqlQuery& query, const QSqlDatabase& db, const QString& statement, const QVariantList& params, Dialect dialect)
{
    query.setForwardOnly(true);
    // The server prepares only queries and data changes (not BEGIN, SAVEPOINT, CREATE DATABASE):
    // a statement without values goes as it stands.
    if (dialect == Dialect::Server && params.isEmpty())
        return query.exec(statement);
    if (dialect == Dialect::Server) {
        QVariantList stored;
        stored.reserve(params.size());
        for (const QVariant& p : params)
            stored << toStorage(p, dialect);
        const QString written = withValues(db, statement, stored);
        if (!written.isEmpty())
            return query.exec(written);
    }
    if (!query.prepare(statement))
        return false;
    for (const QVariant& p : params)
        query.addBindValue(toStorage(p, dialect));
    return query.exec();
}

bool onlyReads(const QString& statement)
{
    return statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

} // namespace

QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& params)
{
    const Dialect dialect = dialectOf(db);
    const QString translated = translate(statement, dialect);
    // Outside a transaction a server link found broken is opened again before the statement goes;
    // inside one it stays broken, so the transaction fails whole.
    const bool mayReconnect = dialect == Dialect::Server && ServerLink::transactionDepth(db) == 0;
    if (mayReconnect && ServerLink::lost(db))
        ServerLink::reconnect(db);
    QSqlQuery query(db);
    if (run(query, db, translated, params, dialect))
        return query;
    // A change may have been made on the server before the link broke; sent again it would be
    // made twice, so only a query is tried again and a change reports the broken link.
    if (mayReconnect && onlyReads(translated) && ServerLink::lost(db) && ServerLink::reconnect(db)) {
        QSqlQuery again(db);
        if (run(again, db, translated, params, dialect))
            return again;
        throw SqlErrors::fromError(again.lastError(), db);
    }
    throw SqlErrors::fromError(query.lastError(), db);
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& params)
{
    QSqlQuery query = exec(db, statement, params);
    return query.next() ? query.value(0) : QVariant();
}

void guardConnection(sqlite3* engine)
{
    if (!engine)
        return;
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(engine, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(engine, busyTimeoutMs);
    // The register's triggers name who wrote a row: innocuous, so they run with trusted_schema
    // off; not deterministic, since the clerk changes at a login.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(engine, "taxi_clerk", 0, flags, nullptr, clerkFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(engine, "taxi_computer", 0, flags, nullptr, computerFunction, nullptr, nullptr, nullptr);
}

void setSessionIdentity(const QString& login, const QString& computer)
{
    SessionIdentity& identity = session();
    const std::lock_guard guard(identity.lock);
    identity.login = login.toUtf8();
    identity.computer = computer.toUtf8();
}

QString sessionLogin()
{
    SessionIdentity& identity = session();
    const std::lock_guard guard(identity.lock);
    return QString::fromUtf8(identity.login);
}

QString sessionComputer()
{
    SessionIdentity& identity = session();
    const std::lock_guard guard(identity.lock);
    return QString::fromUtf8(identity.computer);
}

QString fileUri(const QString& path, bool readOnly)
{
    // mode=rw opens the file only if it exists: the engine never creates one this way.
    return QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

QSqlDatabase openExisting(const QString& path, const QString& connectionName, bool readOnly)
{
    if (!QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("找不到数据库文件“%1”。请把数据文件放回那里（或用备份恢复）后再启动程序。")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fileUri(path, readOnly));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        const DatabaseError error = SqlErrors::fromError(db.lastError(), QFileInfo(path).absoluteFilePath());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw error;
    }
    try {
        guardConnection(handleOf(db));
        // Reading the catalogue is what tells a database from any other file.
        scalar(db, QStringLiteral("select count(*) from sqlite_master"));
        if (!readOnly)
            checkWritable(db, QFileInfo(path).absoluteFilePath());
        installDialect(db);
        // Detail rows of one vehicle lie scattered over the file: a large page cache keeps the
        // pages of vehicles already visited at hand.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

} // namespace Sql

Transaction::Transaction(const QSqlDatabase& db)
    : m_db(db), m_name(QStringLiteral("sp_") + QUuid::createUuid().toString(QUuid::Id128)), m_server(Sql::isServer(db))
{
    if (m_server) {
        m_outermost = ServerLink::transactionDepth(m_db) == 0;
    } else {
        sqlite3* engine = Sql::handleOf(m_db);
        m_outermost = engine && sqlite3_get_autocommit(engine);
    }
    Sql::exec(m_db, m_outermost ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + m_name);
    if (m_server)
        ServerLink::enterTransaction(m_db);
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    QSqlQuery rollback(m_db);
    if (m_outermost) {
        rollback.exec(QStringLiteral("ROLLBACK"));
    } else {
        rollback.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        rollback.exec(QStringLiteral("RELEASE ") + m_name);
    }
    if (m_server)
        ServerLink::leaveTransaction(m_db);
}

void Transaction::commit()
{
    Sql::exec(m_db, m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    m_open = false;
    if (m_server)
        ServerLink::leaveTransaction(m_db);
}
