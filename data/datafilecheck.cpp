#include "datafilecheck.h"

#include "schema.h"

namespace DataFileCheck {

QString problem(const QString& path, SqliteBackup::Job* job)
{
    try {
        SqliteBackup::copyTables(path, QString(), Schema::statements(), job);
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

SqliteBackup::TableCopy copyInto(const QString& foreign, const QString& target, SqliteBackup::Job* job)
{
    return SqliteBackup::copyTables(foreign, target, Schema::statements(), job);
}

} // namespace DataFileCheck
