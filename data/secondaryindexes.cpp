// SPDX-License-Identifier: GPL-2.0-or-later
#include "secondaryindexes.h"

#include "sql.h"

#include <QSqlQuery>

namespace {

// A name as an SQL identifier, with quotes inside it doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

SecondaryIndexes::SecondaryIndexes(const QSqlDatabase& db, const QStringList& tables) : m_db(db)
{
    // The names are collected first and dropped after the reading ends: SQLite refuses to drop an
    // index while a select on the same connection is still running.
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
        Sql::exec(m_db, QStringLiteral("drop index main.") + quoted(name));
}

void SecondaryIndexes::rebuild()
{
    for (const QString& statement : std::as_const(m_statements))
        Sql::exec(m_db, statement);
    // Forgotten once built, so a second call does nothing instead of failing on indexes that
    // exist.
    m_statements.clear();
}
