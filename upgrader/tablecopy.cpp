#include "tablecopy.h"

#include "errors.h"
#include "oldfile.h"
#include "sqlerrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace TableCopy {

namespace {

// Rows between two progress reports: often enough for a live count, rare enough to cost nothing.
constexpr qint64 kReportEvery = 2048;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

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

// Inserts, for every source row, the source columns `from` into the target columns `into`.
void copyRows(OldTable& source, const QSqlDatabase& target, const QString& table, const QStringList& into,
              const std::vector<int>& from, const Progress& progress)
{
    QStringList names;
    for (const QString& column : into)
        names << quoted(column);
    QSqlQuery insert(target);
    const QString statement = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quoted(table), names.join(QLatin1Char(',')),
                                       QStringList(into.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (!insert.prepare(statement))
        throw SqlErrors::fromError(insert.lastError(), target);
    qint64 copied = 0;
    while (source.next()) {
        for (size_t i = 0; i < from.size(); ++i)
            insert.bindValue(int(i), source.value(from[i]));
        if (!insert.exec())
            throw SqlErrors::fromError(insert.lastError(), target);
        if (++copied % kReportEvery == 0 && progress)
            progress(copied);
    }
    if (progress)
        progress(copied);
}

} // namespace

void byName(OldTable& source, const QSqlDatabase& target, const QString& table, const QStringList& fields,
            const Progress& progress)
{
    const QStringList sourceColumns = source.columns();
    std::vector<int> from;
    for (const QString& field : fields) {
        const int index = indexOfField(sourceColumns, field);
        if (index < 0)
            throw DatabaseError(QStringLiteral("老版本的表“%1”中没有字段“%2”。").arg(table, field));
        from.push_back(index);
    }
    copyRows(source, target, table, fields, from, progress);
}

void byPosition(OldTable& source, const QSqlDatabase& target, const QString& table, const Progress& progress)
{
    const qsizetype count = source.columns().size();
    const QStringList columns = targetColumns(target, table);
    if (count > columns.size())
        throw DatabaseError(QStringLiteral("老版本的表“%1”有 %2 列，新版本的表只有 %3 列。")
                                .arg(table)
                                .arg(count)
                                .arg(columns.size()));
    std::vector<int> from;
    for (int i = 0; i < count; ++i)
        from.push_back(i);
    copyRows(source, target, table, columns.mid(0, count), from, progress);
}

} // namespace TableCopy
