#include "secondaryindexes.h"

#include "sql.h"
#include "sqlitehandle.h"
#include "tablecopy.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Engine steps between two calls of the busy handler: a few times a second.
constexpr int kBusyEvery = 4'000'000;


// Nothing may be thrown through the engine; a window that failed to redraw is no reason to stop.
int callBusy(void* busy)
{
    try {
        (*static_cast<const std::function<void()>*>(busy))();
    } catch (...) {
    }
    return 0;
}

} // namespace

SecondaryIndexes::SecondaryIndexes(const QSqlDatabase& db, const QStringList& tables) : m_db(db)
{
    QStringList names;
    for (const QString& table : tables) {
        // Indexes made by constraints (no SQL) cannot be dropped, and stay.
        QSqlQuery query = Sql::exec(m_db, QStringLiteral("select name, sql from main.sqlite_master where type = 'index' "
                                                         "and tbl_name = ? and sql is not null"),
                                    {table});
        while (query.next()) {
            names << query.value(0).toString();
            m_statements << query.value(1).toString();
        }
    }
    for (const QString& name : names)
        Sql::exec(m_db, QStringLiteral("drop index main.") + TableCopy::quoted(name));
}

void SecondaryIndexes::rebuild(const std::function<void()>& busy)
{
    sqlite3* engine = Sql::handleOf(m_db);
    if (busy)
        sqlite3_progress_handler(engine, kBusyEvery, &callBusy, const_cast<std::function<void()>*>(&busy));
    try {
        for (const QString& statement : std::as_const(m_statements))
            Sql::exec(m_db, statement);
    } catch (...) {
        sqlite3_progress_handler(engine, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_progress_handler(engine, 0, nullptr, nullptr);
    m_statements.clear();
}
