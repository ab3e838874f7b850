// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverregisterprobe.h"

#include "sql.h"

#include <QSqlQuery>

namespace ServerRegisterProbe {

State read(const QSqlDatabase& db, const QString& firstTable, const QStringList& tables, const QString& triggerName,
           const QString& functionPrefix)
{
    const QString inSchema = QStringLiteral("select count(*) from pg_tables where schemaname = current_schema() and tablename ");
    // The values stand in the order of the question marks in the text: the function prefix before
    // the trigger name, because the filter in the select list precedes the where clause.
    QVariantList values{firstTable};
    values.append(QVariantList(tables.cbegin(), tables.cend()));
    values << functionPrefix << triggerName;
    // One question mark for each table, so two tables give "(?, ?)". An empty list becomes
    // "(null)", which matches no row and counts 0, where "in ()" would be a syntax error.
    const QString asked = tables.isEmpty() ? QStringLiteral("(null)")
                                           : QStringLiteral("(?") + QStringLiteral(", ?").repeated(int(tables.size()) - 1)
            + QLatin1Char(')');
    // The counts have no group by, so one row comes back even without triggers. A trigger of the
    // right name that calls another function counts in the third column but not in the fourth.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select (") + inSchema + QStringLiteral("= ?) > 0, (") + inSchema
                                    + QStringLiteral("in ") + asked
                                    + QStringLiteral("), count(*), count(*) filter (where p.proname = ? || c.relname)"
                                                     " from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_proc p on p.oid = t.tgfoid"
                                                     " where c.relnamespace = current_schema()::regnamespace and t.tgname = ? and not t.tgisinternal"),
                            values);
    State state;
    if (!q.next())
        return state;
    state.isRegister = q.value(0).toBool();
    state.tablesPresent = q.value(1).toInt();
    state.triggers = q.value(2).toLongLong();
    state.ownTriggers = q.value(3).toLongLong();
    return state;
}

} // namespace ServerRegisterProbe
