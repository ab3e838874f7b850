// SPDX-License-Identifier: GPL-2.0-or-later
#include "datafilecheck.h"

#include "clerkaccounts.h"
#include "schema.h"
#include "trail.h"

namespace DataFileCheck {

QString problem(const QString& path, SqliteBackup::Job* job)
{
    try {
        SqliteBackup::copyTables(path, QString(), Schema::statements(), job, Schema::laterTables());
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

SqliteBackup::TableCopy copyInto(const QString& foreign, const QString& target, SqliteBackup::Job* job)
{
    // The triggers come last, after the rows are in: the copy itself is no change to record.
    return SqliteBackup::copyTables(foreign, target, Schema::statements() + Trail::fileStatements(), job,
                                    Schema::laterTables());
}

} // namespace DataFileCheck
