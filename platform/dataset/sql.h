#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>


// The database engine speaks the office's SQL dialect through these few helpers: date literals
// between '#' signs, YEAR() and MONTH(), and values bound as parameters, never spliced in.
namespace Sql {

// Registers the dialect's functions (YEAR, MONTH) on an open SQLite connection.
void installDialect(const QSqlDatabase& db);

// Rewrites dialect-only syntax into the engine's: #2005-3-1# becomes '2005-03-01'.
QString translate(const QString& statement);

// The stored form of a value: dates as ISO text, yes/no as 0/1, everything else unchanged.
QVariant toStorage(const QVariant& value);

// `text` as a LIKE pattern that matches only itself, for a statement that says ESCAPE '\'.
QString likeLiteral(const QString& text);

// Prepares, binds and runs a statement; throws DatabaseError (SqlErrors' text) on failure.
QSqlQuery exec(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// The first column of the first row, or a null value when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

// Opens a SQLite file that must already exist; never creates one. Throws DatabaseError, in the
// words of SqlErrors, when the file is missing or is not a database, and, unless `readOnly`, when
// it cannot be written now (read-only, or locked by another program's write).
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
