// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehicleregister.h"

#include "cellconversion.h"
#include "enginestatement.h"
#include "errors.h"
#include "secondaryindexes.h"
#include "sql.h"
#include "trail.h"
#include "sqlerrors.h"
#include "sqlitehandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace VehicleRegister {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Binds a row's texts and dates as the UTF-8 the file stores, written into one buffer that is
// reused from row to row: no copy and no UTF-16 translation per value inside the engine, and no
// formatting machinery for each of a sheet's many dates. Other values go through the usual bind.
class Utf8RowBinder {
public:
    void bind(EngineStatement& engine, const QVector<QVariant>& values, int fields)
    {
        // Sized before the first bind: the engine keeps pointers into the buffer until the step.
        size_t need = 0;
        for (int field = 0; field < fields && field < values.size(); ++field) {
            if (values[field].typeId() == QMetaType::QString)
                need += size_t(m_encoder.requiredSpace(static_cast<const QString*>(values[field].constData())->size()));
            else if (values[field].typeId() == QMetaType::QDate)
                need += 10;
        }
        m_buffer.resize(need);
        char* out = m_buffer.data();
        for (int field = 0; field < fields; ++field) {
            if (field >= values.size()) {
                engine.bind(field, QVariant());
                continue;
            }
            const QVariant& value = values[field];
            if (value.metaType() == QMetaType::fromType<Utf8Value>()) {
                const auto* text = static_cast<const Utf8Value*>(value.constData());
                engine.bindUtf8(field, text->data, int(text->size));
                continue;
            }
            char* const start = out;
            if (value.typeId() == QMetaType::QString && !static_cast<const QString*>(value.constData())->isNull())
                out = m_encoder.appendToBuffer(out, *static_cast<const QString*>(value.constData()));
            else if (value.typeId() == QMetaType::QDate && CellConversion::storableDate(value.toDate()))
                out = dateText(out, value.toDate());
            else {
                engine.bind(field, value);
                continue;
            }
            engine.bindUtf8(field, start, int(out - start));
        }
    }

private:
    // "yyyy-MM-dd", as Sql::toStorage writes a date. The day's parts come from its day number by
    // the proleptic Gregorian calendar QDate uses (H. Hinnant's days-to-civil), without the
    // calendar machinery: a sheet has hundreds of thousands of dates.
    static char* dateText(char* out, const QDate& date)
    {
        const qint64 days = date.toJulianDay() - 1721120; // from 0000-03-01
        const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
        const qint64 dayOfEra = days - era * 146097;
        const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
        const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
        const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
        const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
        const auto digits = [&out](int value, int width) {
            for (int digit = width - 1; digit >= 0; --digit, value /= 10)
                out[digit] = char('0' + value % 10);
            out += width;
        };
        digits(year, 4);
        *out++ = '-';
        digits(month, 2);
        *out++ = '-';
        digits(day, 2);
        return out;
    }

    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string m_buffer;
};

// Whether a statement of the connection is part way through its rows: the engine cannot drop an
// index under its open cursors.
bool partWayThroughRows(sqlite3* handle)
{
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement; statement = sqlite3_next_stmt(handle, statement))
        if (sqlite3_stmt_busy(statement))
            return true;
    return false;
}

// A value as the driver takes it.
QVariant plain(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<Utf8Value>())
        return value;
    const auto* text = static_cast<const Utf8Value*>(value.constData());
    return QString::fromUtf8(text->data, text->size);
}

} // namespace

void replaceAll(const QSqlDatabase& db, const QStringList& fields, const RowSource& next, int expected,
                const Progress& progress)
{
    Transaction transaction(db);
    // The import is recorded as one entry with its counts, not row by row.
    Trail::Pause pause(db);
    const qint64 before = Sql::scalar(db, QStringLiteral("select count(*) from 车辆")).toLongLong();
    Sql::exec(db, QStringLiteral("Delete From  车辆"));
    // In a data file the register's indexes are built once from the new rows, for far less than
    // keeping them up to date row by row.
    std::optional<SecondaryIndexes> indexes;
    if (sqlite3* const handle = Sql::handleOf(db); handle && !partWayThroughRows(handle))
        indexes.emplace(db, QStringList{QStringLiteral("车辆")});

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
    Utf8RowBinder binder;
    QVector<QVariant> values;
    int sheetRow = 0;
    int done = 0;
    report(progress, done, expected);
    while (next(values, sheetRow)) {
        if (engine) {
            binder.bind(*engine, values, int(fields.size()));
            try {
                engine->step();
            } catch (const DatabaseError& e) {
                throw rowError(sheetRow, e.text());
            }
            engine->reset();
        } else {
            for (int field = 0; field < fields.size(); ++field)
                insert.bindValue(field, Sql::toStorage(plain(values.value(field)), dialect));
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
    if (indexes)
        indexes->rebuild();
    pause.resume();
    Trail::record(db, QStringLiteral("车辆"), QStringLiteral("导入"),
                  QStringLiteral("从Excel导入：原有 %1 辆车，导入 %2 辆车").arg(before).arg(done));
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
