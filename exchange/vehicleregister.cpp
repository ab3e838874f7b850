#include "vehicleregister.h"

#include "errors.h"
#include "sql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace VehicleRegister {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

void replaceAll(const QSqlDatabase& db, const QStringList& fields, const QVector<QVector<QVariant>>& rows,
                int firstSheetRow, const Progress& progress)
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
        throw DatabaseError(insert.lastError().text());
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        report(progress, i, total);
        for (int field = 0; field < fields.size(); ++field)
            insert.bindValue(field, Sql::toStorage(rows[i].value(field)));
        if (!insert.exec())
            throw DatabaseError(QStringLiteral("第 %1 行：%2").arg(firstSheetRow + i).arg(insert.lastError().text()));
    }
    report(progress, total, total);
    insert.finish();
    transaction.commit();
}

} // namespace VehicleRegister
