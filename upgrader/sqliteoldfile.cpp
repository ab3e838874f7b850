// SPDX-License-Identifier: GPL-2.0-or-later
#include "sqliteoldfile.h"

#include "enginedefence.h"
#include "sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

class SqliteOldTable : public OldTable {
public:
    SqliteOldTable(const QSqlDatabase& db, const QString& name)
        : m_rows(Sql::scalar(db, QStringLiteral("select count(*) from \"%1\"").arg(name)).toLongLong()),
          m_query(Sql::exec(db, QStringLiteral("select * from \"%1\"").arg(name)))
    {
        const QSqlRecord record = m_query.record();
        for (int i = 0; i < record.count(); ++i)
            m_columns << record.fieldName(i);
    }
    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rows; }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override
    {
        // A plain null, whatever type the driver gave it.
        return m_query.isNull(column) ? QVariant() : m_query.value(column);
    }

private:
    qint64 m_rows;
    QSqlQuery m_query;
    QStringList m_columns;
};

} // namespace

SqliteOldFile::SqliteOldFile(const QString& path)
    : m_path(path), m_connection(QStringLiteral("old-") + QUuid::createUuid().toString(QUuid::Id128))
{
    const QSqlDatabase db = Sql::openExisting(path, m_connection, /*readOnly=*/true);
    EngineDefence::apply(db);
    // Its tables are counted and read once, front to back: a large cache would only keep what a
    // count went through (64 MB of a large file's fee index).
    Sql::exec(db, QStringLiteral("PRAGMA cache_size = -2048"));
}

SqliteOldFile::~SqliteOldFile()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

OldFile::Kind SqliteOldFile::kindOf(const QString& name)
{
    // Names compare as the engine compares them, without letter case.
    const QString type = Sql::scalar(QSqlDatabase::database(m_connection, false),
                                     QStringLiteral("select type from pragma_table_list where schema = 'main'"
                                                    " and name = ? collate nocase"),
                                     {name})
                             .toString();
    if (type.isEmpty())
        return Kind::Missing;
    if (type == QLatin1String("view"))
        return Kind::View;
    if (type == QLatin1String("table"))
        return Kind::Table;
    return Kind::VirtualTable; // "virtual", or the "shadow" table behind one
}

std::unique_ptr<OldTable> SqliteOldFile::table(const QString& name)
{
    return std::make_unique<SqliteOldTable>(QSqlDatabase::database(m_connection, false), name);
}
