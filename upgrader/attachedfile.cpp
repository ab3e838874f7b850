// SPDX-License-Identifier: GPL-2.0-or-later
#include "attachedfile.h"

#include "enginestatement.h"
#include "errors.h"
#include "sql.h"
#include "sqlitehandle.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace {
// A table of 150000 rows is reported at 65536 and 131072 while it runs, then once more by copy()
// with the full 150000.
constexpr qint64 kReportEvery = 65536;
const char* const kCountFunction = "upgrade_count_row";
} // namespace

AttachedFile::AttachedFile(const QSqlDatabase& target, const QString& path) : m_target(target)
{
    // Read-only by URI: the old installation's file is never written, not even its header.
    Sql::exec(m_target, QStringLiteral("ATTACH DATABASE ? AS old"), {Sql::fileUri(path, true)});
    // A constructor that throws gets no destructor call, so the attachment is undone here;
    // otherwise the name "old" would stay taken on the caller's connection.
    try {
        Sql::exec(m_target, QStringLiteral("PRAGMA old.cache_size = -2048"));
        // Reading the catalogue is what tells a database from any other file.
        Sql::exec(m_target, QStringLiteral("select count(*) from old.sqlite_master"));
    } catch (...) {
        // QSqlQuery::exec tells failure by its result and does not throw, so the first error is
        // the one passed on.
        QSqlQuery(m_target).exec(QStringLiteral("DETACH DATABASE old"));
        throw;
    }
    // The engine keeps the address of m_counter, so this object must stay where it is while the
    // function is registered. The function is not declared deterministic: SQLite could otherwise
    // work out a call without arguments once for the whole statement instead of once a row.
    sqlite3_create_function_v2(Sql::handleOf(m_target), kCountFunction, 0, SQLITE_UTF8, &m_counter, &AttachedFile::countRow,
                               nullptr, nullptr, nullptr);
}

AttachedFile::~AttachedFile()
{
    // Null callbacks remove the function, as the connection outlives this object and would keep a
    // pointer to a dead m_counter.
    sqlite3_create_function_v2(Sql::handleOf(m_target), kCountFunction, 0, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    QSqlQuery(m_target).exec(QStringLiteral("DETACH DATABASE old"));
}

// Called once for every row the copy reads: counts it and tells the progress now and then. A
// progress that throws stops the copy; its exception is thrown again outside the engine.
void AttachedFile::countRow(sqlite3_context* context, int, sqlite3_value**)
{
    auto* counter = static_cast<Counter*>(sqlite3_user_data(context));
    if (++counter->rows % kReportEvery == 0 && counter->progress && *counter->progress) {
        try {
            (*counter->progress)(counter->rows);
        } catch (...) {
            // An exception must not cross the engine's C frames. It is kept here, and the error
            // result makes the running insert fail, which brings control back to copy().
            counter->error = std::current_exception();
            sqlite3_result_error(context, "stopped", -1);
            return;
        }
    }
    // True for every row, so the where clause counts rows without leaving any out.
    sqlite3_result_int(context, 1);
}

qint64 AttachedFile::rowCount(const QString& table) const
{
    return Sql::scalar(m_target, QStringLiteral("select count(*) from old.") + TableCopy::quoted(table)).toLongLong();
}

qint64 AttachedFile::copy(const QString& table, const QStringList& fields, const TableCopy::Progress& progress)
{
    QStringList sourceColumns;
    QSqlQuery info = Sql::exec(m_target, QStringLiteral("PRAGMA old.table_info(") + TableCopy::quoted(table) + QLatin1Char(')'));
    while (info.next())
        sourceColumns << info.value(1).toString();
    // Both lists run in parallel: `from` holds positions in sourceColumns, `into` target names.
    // With source columns id, name, fee and fields fee, id, `from` is 2, 0 and the select reads
    // "fee", "id".
    const TableCopy::Columns columns = TableCopy::match(sourceColumns, m_target, table, fields);
    QStringList into, from;
    for (size_t i = 0; i < columns.from.size(); ++i) {
        into << TableCopy::quoted(columns.into[qsizetype(i)]);
        from << TableCopy::quoted(sourceColumns[columns.from[i]]);
    }
    // Starts the count afresh for each table. The pointer is to the caller's `progress`, so it is
    // good only during this call.
    m_counter = {0, &progress, nullptr};
    {
        EngineStatement insert(m_target, QStringLiteral("insert into main.%1 (%2) select %3 from old.%1 where %4()")
                                             .arg(TableCopy::quoted(table), into.join(QLatin1Char(',')),
                                                  from.join(QLatin1Char(',')), QString::fromLatin1(kCountFunction)));
        try {
            insert.step();
        } catch (const DatabaseError&) {
            if (m_counter.error)
                std::rethrow_exception(m_counter.error);
            throw;
        }
    }
    if (progress)
        progress(m_counter.rows);
    return m_counter.rows;
}
