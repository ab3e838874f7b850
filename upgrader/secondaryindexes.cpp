#include "secondaryindexes.h"

#include "sql.h"
#include "tablecopy.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Engine steps between two calls of the busy handler: a few times a second.
constexpr int kBusyEvery = 4'000'000;
// The engine sorts an index's keys in memory as large as the page cache before it spills to a
// temporary file; 16 MB keeps the whole upgrader well within 100 MB at no cost in time.
const QString kBuildCache = QStringLiteral("-16384");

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
    sqlite3* engine = Sql::handle(m_db);
    const QString cache = Sql::scalar(m_db, QStringLiteral("PRAGMA main.cache_size")).toString();
    Sql::exec(m_db, QStringLiteral("PRAGMA main.cache_size = ") + kBuildCache);
    if (busy)
        sqlite3_progress_handler(engine, kBusyEvery, &callBusy, const_cast<std::function<void()>*>(&busy));
    const auto restore = [&] {
        sqlite3_progress_handler(engine, 0, nullptr, nullptr);
        Sql::exec(m_db, QStringLiteral("PRAGMA main.cache_size = ") + cache);
    };
    try {
        for (const QString& statement : std::as_const(m_statements))
            Sql::exec(m_db, statement);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    m_statements.clear();
}
