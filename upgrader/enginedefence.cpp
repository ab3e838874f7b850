// SPDX-License-Identifier: GPL-2.0-or-later
#include "enginedefence.h"

#include "sqlitehandle.h"

#include <sqlite3.h>

namespace EngineDefence {

void apply(const QSqlDatabase& db)
{
    sqlite3* engine = Sql::handleOf(db);
    if (!engine)
        return;
    // Defensive mode refuses writable_schema edits and direct writes to shadow tables; the next
    // setting limits which functions the schema's own expressions may call.
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(engine, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr); // trusted_schema = OFF
}

} // namespace EngineDefence
