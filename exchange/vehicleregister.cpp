#include "vehicleregister.h"

#include "enginestatement.h"
#include "errors.h"
#include "sql.h"
#include "sqlerrors.h"
#include "sqlitehandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace VehicleRegister {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A date's stored text (as Sql::toStorage writes it) without the formatting machinery a
// QDate::toString call runs for each of a sheet's many dates; other values as they are.
QVariant storedDate(const QVariant& value)
{
    if (value.typeId() != QMetaType::QDate)
        return value;
    const QDate date = value.toDate();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return value;
    char16_t text[10];
    const int parts[3] = {date.year(), date.month(), date.day()};
    const int widths[3] = {4, 2, 2};
    int at = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0)
            text[at++] = u'-';
        for (int digit = widths[part] - 1, rest = parts[part]; digit >= 0; --digit, rest /= 10)
            text[at + digit] = char16_t(u'0' + rest % 10);
        at += widths[part];
    }
    return QString(reinterpret_cast<const QChar*>(text), at);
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
    // One statement prepared once and run for every row.
    const QString statement = QStringLiteral("insert into 车辆 (%1) values (%2)")
                                  .arg(columns.join(QLatin1Char(',')),
                                       QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    const auto rowError = [](int sheetRow, const QString& text) {
        return DatabaseError(QStringLiteral("第 %1 行：%2").arg(sheetRow).arg(text));
    };
    // On SQLite the values are bound on the engine's own statement: the driver's QVariant round
    // trip per value took most of an import's time.
    std::unique_ptr<EngineStatement> engine;
    QSqlQuery insert(db);
    if (Sql::handleOf(db))
        engine = std::make_unique<EngineStatement>(db, statement);
    else if (!insert.prepare(statement))
        throw SqlErrors::fromError(insert.lastError(), db);
    const Sql::Dialect dialect = Sql::dialectOf(db);
    QVector<QVariant> values;
    int sheetRow = 0;
    int done = 0;
    report(progress, done, expected);
    while (next(values, sheetRow)) {
        if (engine) {
            for (int field = 0; field < fields.size(); ++field)
                engine->bind(field, storedDate(values.value(field)));
            try {
                engine->step();
            } catch (const DatabaseError& e) {
                throw rowError(sheetRow, e.text());
            }
            engine->reset();
        } else {
            for (int field = 0; field < fields.size(); ++field)
                insert.bindValue(field, Sql::toStorage(values.value(field), dialect));
            if (!insert.exec())
                throw rowError(sheetRow, SqlErrors::fromError(insert.lastError(), db).text());
        }
        ++done;
        // A sheet may hold more rows than it declares: past that, the total is unknown until the
        // end (a bar at 100% on every row would also redraw the window on every row).
        report(progress, done, done < expected ? expected : 0);
    }
    report(progress, done, done);
    insert.finish();
    engine.reset();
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
