#include "datafilecheck.h"

#include "clerkaccounts.h"
#include "schema.h"

namespace DataFileCheck {

QString problem(const QString& path, SqliteBackup::Job* job)
{
    try {
        SqliteBackup::copyTables(path, QString(), Schema::statements(), job, {ClerkAccounts::kTable});
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

SqliteBackup::TableCopy copyInto(const QString& foreign, const QString& target, SqliteBackup::Job* job)
{
    // A copy made before accounts existed is a register without accounts.
    return SqliteBackup::copyTables(foreign, target, Schema::statements(), job, {ClerkAccounts::kTable});
}

} // namespace DataFileCheck
