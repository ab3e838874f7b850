#include "vehicleregister.h"

#include "errors.h"
#include "sql.h"
#include "sqlerrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace VehicleRegister {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

void replaceAll(const QSqlDatabase& db, const QStringList& fields, const RowSource& next, int expected,
                const Progress& progress)
{
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("Delete From  车辆"));

    QStringList columns;
    for (const QString& field : fields)
        columns << quoted(field);
    QSqlQuery insert(db);
    // One statement prepared once and run for every row.
    if (!insert.prepare(QStringLiteral("insert into 车辆 (%1) values (%2)")
                            .arg(columns.join(QLatin1Char(',')),
                                 QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
        throw SqlErrors::fromError(insert.lastError(), db);
    QVector<QVariant> values;
    int sheetRow = 0;
    int done = 0;
    report(progress, done, expected);
    while (next(values, sheetRow)) {
        for (int field = 0; field < fields.size(); ++field)
            insert.bindValue(field, Sql::toStorage(values.value(field)));
        if (!insert.exec())
            throw DatabaseError(QStringLiteral("第 %1 行：%2").arg(sheetRow).arg(SqlErrors::fromError(insert.lastError(), db).text()));
        ++done;
        // A sheet may hold more rows than it declares: past that, the total is unknown until the
        // end (a bar at 100% on every row would also redraw the window on every row).
        report(progress, done, done < expected ? expected : 0);
    }
    report(progress, done, done);
    insert.finish();
    transaction.commit();
}

void replaceAll(const QSqlDatabase& db, const QStringList& fields, const QVector<QVector<QVariant>>& rows,
                int firstSheetRow, const Progress& progress)
{
    int index = 0;
    const RowSource next = [&](QVector<QVariant>& values, int& sheetRow) {
        if (index >= rows.size())
            return false;
        values = rows[index];
        sheetRow = firstSheetRow + index++;
        return true;
    };
    replaceAll(db, fields, next, int(rows.size()), progress);
}

} // namespace VehicleRegister
