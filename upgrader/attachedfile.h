// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "tablecopy.h"

#include <QSqlDatabase>
#include <QString>
#include <exception>

// An old SQLite data file attached read-only to the new file's connection, so that its tables are
// copied inside the engine (INSERT ... SELECT) with no row passing through the program. Its page
// cache is small: it is read once, front to back. Attach before the transaction begins; the file
// is detached when the object goes.
class AttachedFile {
public:
    AttachedFile(const QSqlDatabase& target, const QString& path);
    ~AttachedFile();
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;

    // The number of rows of the old file's `table`; throws DatabaseError when there is no such table.
    qint64 rowCount(const QString& table) const;
    // Appends the old table's rows to the new file's table of the same name, with the columns
    // matched as TableCopy::match matches them, and returns how many it copied. Throws
    // DatabaseError; `progress` hears the count now and then and once at the end.
    qint64 copy(const QString& table, const QStringList& fields, const TableCopy::Progress& progress);

private:
    struct Counter {
        qint64 rows = 0;
        const TableCopy::Progress* progress = nullptr;
        std::exception_ptr error;
    };
    static void countRow(struct sqlite3_context* context, int, struct sqlite3_value**);

    QSqlDatabase m_target;
    Counter m_counter;
};
