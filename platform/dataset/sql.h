#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

// The database engine speaks the office's SQL dialect through these few helpers: date literals
// between '#' signs, YEAR() and MONTH(), and values bound as parameters, never spliced in.
namespace Sql {

// The engine's own handle of an open SQLite connection, for the paths where the driver's per-value
// copies cost too much; null for any other connection.
sqlite3* handle(const QSqlDatabase& db);

// Registers the dialect's functions (YEAR, MONTH) on an open SQLite connection.
void installDialect(const QSqlDatabase& db);

// Rewrites dialect-only syntax into the engine's: #2005-3-1# becomes '2005-03-01'.
QString translate(const QString& statement);

// The stored form of a value: dates as ISO text, yes/no as 0/1, everything else unchanged.
QVariant toStorage(const QVariant& value);

// Prepares, binds and runs a statement; throws DatabaseError with the engine's text on failure.
QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// The first column of the first row, or a null value when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// Opens a SQLite file that must already exist; never creates one. Throws DatabaseError when the
// file is missing or is not a database.
QSqlDatabase openExisting(const QString& path, const QString& connectionName, bool readOnly = false);

} // namespace Sql

// Writes that belong together: rolls back on destruction unless committed. Nests through
// savepoints, so a caller's transaction may enclose it. The outermost one is a plain transaction:
// releasing a rolled-back savepoint would commit, and rewrite the file's header.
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
};
