// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class OldTable;

// Appends every row of an old table to the table of the same name in the new file. Values go in
// as they come; the new file's column types take them. Columns not copied stay empty.
namespace TableCopy {

// Told the number of rows copied so far, now and then and once at the end.
using Progress = std::function<void(qint64 rowsCopied)>;

// A table or column name as an SQL identifier.
QString quoted(const QString& name);

// Which source column goes into which target column.
struct Columns {
    QStringList into;     // target column names
    std::vector<int> from; // source column indexes, one per target column
};

// `fields` given: target field `f` takes source field `f`; none: target column i takes source column i.
// Throws DatabaseError, naming the table and field, when the two sides do not fit.
Columns match(const QStringList& sourceColumns, const QSqlDatabase& target, const QString& table,
              const QStringList& fields);

// Target field `f` becomes source field `f`, for each listed field. A field missing from either
// side is an error. Returns the number of rows copied, as do the others.
qint64 byName(OldTable& source, const QSqlDatabase& target, const QString& table, const QStringList& fields,
              const Progress& progress = {});

// Target column i becomes source column i. The source may have fewer columns than the target, not
// more.
qint64 byPosition(OldTable& source, const QSqlDatabase& target, const QString& table, const Progress& progress = {});

} // namespace TableCopy
