// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

// The database engine speaks the office's SQL dialect through these few helpers: date literals
// between '#' signs, YEAR() and MONTH(), and values bound as parameters, never spliced in. The
// same statements run on the data file (SQLite) and on the database server (PostgreSQL).
namespace Sql {

enum class Dialect { File, Server };
Dialect dialectOf(const QSqlDatabase& db);

// Registers the dialect's functions (YEAR, MONTH) on an open SQLite connection.
void installDialect(const QSqlDatabase& db);

// Rewrites dialect-only syntax into the engine's: #2005-3-1# becomes '2005-03-01' in the file and
// DATE '2005-03-01' on the server.
QString translate(const QString& statement, Dialect dialect = Dialect::File);

// The stored form of a value: in the file dates as ISO text and yes/no as 0/1; on the server
// dates as dates and yes/no as booleans; everything else unchanged.
QVariant toStorage(const QVariant& value, Dialect dialect = Dialect::File);

// `text` as a LIKE pattern that matches only itself, for a statement that says ESCAPE '\'.
QString likeLiteral(const QString& text);

// Prepares, binds and runs a statement; throws DatabaseError (SqlErrors' text) on failure. A
// server connection that broke since the last statement is opened again first, outside a
// transaction, so the first action after the server returns works.
QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// The first column of the first row, or a null value when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// The engine's URI of a file that must already exist: opened or attached read-only, or read-write
// without ever being created.
QString fileUri(const QString& path, bool readOnly);

// Opens a SQLite file that must already exist; never creates one. Throws DatabaseError, in the
// words of SqlErrors, when the file is missing or is not a database, and, unless `readOnly`, when
// it cannot be written now (read-only, or locked by another program's write).
QSqlDatabase openExisting(const QString& path, const QString& connectionName, bool readOnly = false);

// How long a statement waits for another program's lock before it gives up with SQLITE_BUSY.
constexpr int busyTimeoutMs = 5000;

// What every connection to a file gets before its first statement: the engine's defensive mode
// (no writing the catalogue, no corrupting pages through pragmas), no trust in the functions and
// virtual tables a file's own views or triggers name, and the busy timeout. A file can carry code
// in its catalogue; none of it may act with the program's rights.
void guardConnection(sqlite3* engine);

// Who works in this program and on which computer, as the register's own records name them: every
// connection to a file has the SQL functions taxi_clerk() and taxi_computer() returning these
// (innocuous, so the file's triggers may call them). Until a clerk logs in the login is empty and
// the computer is this machine's host name. Process-wide; safe from any thread.
void setSessionIdentity(const QString& login, const QString& computer);
QString sessionLogin();
QString sessionComputer();

} // namespace Sql

// Writes that belong together: rolls back on destruction unless committed. Nests through
// savepoints, so a caller's transaction may enclose it. The outermost one is a plain transaction:
// releasing a rolled-back savepoint would commit, and rewrite the file's header.
// On the server an error inside a transaction spoils the rest of it: the caller lets it end.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_outermost = false;
    bool m_open = true;
    bool m_server = false;
};
