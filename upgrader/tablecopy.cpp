// SPDX-License-Identifier: GPL-2.0-or-later
#include "tablecopy.h"

#include "enginestatement.h"
#include "errors.h"
#include "oldfile.h"
#include "servercopy.h"
#include "serverconnection.h"

#include <QSqlRecord>
#include <optional>
#include <vector>

namespace TableCopy {

namespace {

// Rows between two progress reports: often enough for a live count, rare enough to cost nothing.
constexpr qint64 kReportEvery = 2048;

// Field names compare without letter case, as the old engine compared them.
int indexOfField(const QStringList& columns, const QString& field)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList targetColumns(const QSqlDatabase& target, const QString& table)
{
    const QSqlRecord record = target.record(table);
    if (record.isEmpty())
        throw DatabaseError(QStringLiteral("新版本数据文件中没有表“%1”。").arg(table));
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

// Appends, for every source row, the source columns `from` to the target columns `into`: into a
// file through one statement prepared on the engine, each value bound as it comes from the old
// file; onto a server through one COPY, the server reading each value as its column's type.
qint64 copyRows(OldTable& source, const QSqlDatabase& target, const QString& table, const Columns& columns,
                const Progress& progress)
{
    std::optional<EngineStatement> insert;
    std::optional<ServerCopy> copy;
    if (Sql::isServer(target))
        copy.emplace(target, table, columns.into);
    else {
        QStringList names;
        for (const QString& column : columns.into)
            names << quoted(column);
        insert.emplace(target, QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(quoted(table), names.join(QLatin1Char(',')),
                                        QStringList(columns.into.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    }
    QVariantList row(qsizetype(columns.from.size()));
    qint64 copied = 0;
    while (source.next()) {
        for (size_t i = 0; i < columns.from.size(); ++i) {
            if (copy)
                row[qsizetype(i)] = source.value(columns.from[i]);
            else
                insert->bind(int(i), source.value(columns.from[i]));
        }
        if (copy)
            copy->add(row);
        else {
            insert->step();
            insert->reset();
        }
        if (++copied % kReportEvery == 0 && progress)
            progress(copied);
    }
    if (copy)
        copy->finish();
    if (progress)
        progress(copied);
    return copied;
}

} // namespace

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Columns match(const QStringList& sourceColumns, const QSqlDatabase& target, const QString& table,
              const QStringList& fields)
{
    Columns out;
    if (!fields.isEmpty()) {
        for (const QString& field : fields) {
            const int index = indexOfField(sourceColumns, field);
            if (index < 0)
                throw DatabaseError(QStringLiteral("老版本的表“%1”中没有字段“%2”。").arg(table, field));
            out.from.push_back(index);
        }
        // Named as the target spells them: the server tells letter case apart in quoted names.
        const QStringList columns = targetColumns(target, table);
        for (const QString& field : fields) {
            const int index = indexOfField(columns, field);
            out.into << (index < 0 ? field : columns[index]);
        }
        return out;
    }
    const qsizetype count = sourceColumns.size();
    const QStringList columns = targetColumns(target, table);
    if (count > columns.size())
        throw DatabaseError(QStringLiteral("老版本的表“%1”有 %2 列，新版本的表只有 %3 列。")
                                .arg(table)
                                .arg(count)
                                .arg(columns.size()));
    for (int i = 0; i < count; ++i)
        out.from.push_back(i);
    out.into = columns.mid(0, count);
    return out;
}

qint64 byName(OldTable& source, const QSqlDatabase& target, const QString& table, const QStringList& fields,
              const Progress& progress)
{
    return copyRows(source, target, table, match(source.columns(), target, table, fields), progress);
}

qint64 byPosition(OldTable& source, const QSqlDatabase& target, const QString& table, const Progress& progress)
{
    return copyRows(source, target, table, match(source.columns(), target, table, {}), progress);
}

} // namespace TableCopy
