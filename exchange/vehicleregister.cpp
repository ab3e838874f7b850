#include "vehicleregister.h"

#include "errors.h"
#include "sql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace VehicleRegister {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The insert runs on the engine's own statement: binding through the Qt layer, a QVariant
// round trip per value, took most of an import's time.
class Insert {
public:
    Insert(const QSqlDatabase& db, const QStringList& fields)
    {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        QStringList columns;
        for (const QString& field : fields)
            columns << quoted(field);
        const QString statement = QStringLiteral("insert into 车辆 (%1) values (%2)")
                                      .arg(columns.join(QLatin1Char(',')),
                                           QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        if (!m_db || sqlite3_prepare_v2(m_db, statement.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw DatabaseError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("数据库未打开"));
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Stores one row, its values in their stored form (Sql::toStorage); throws DatabaseError.
    void run(const QVector<QVariant>& values, int count, int sheetRow)
    {
        for (int i = 0; i < count; ++i)
            bind(i + 1, i < values.size() ? Sql::toStorage(values[i]) : QVariant());
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_texts.clear();
        if (rc != SQLITE_DONE)
            throw DatabaseError(QStringLiteral("第 %1 行：%2").arg(sheetRow).arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

private:
    void bind(int index, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::UnknownType: sqlite3_bind_null(m_statement, index); return;
        case QMetaType::Double: sqlite3_bind_double(m_statement, index, value.toDouble()); return;
        case QMetaType::Int:
        case QMetaType::LongLong: sqlite3_bind_int64(m_statement, index, value.toLongLong()); return;
        default: break;
        }
        // A null text is stored as null, as the Qt layer did; the text is kept until the row is
        // stored, so the engine may read it where it lies.
        m_texts.push_back(value.toString());
        const QString& text = m_texts.back();
        if (text.isNull()) {
            sqlite3_bind_null(m_statement, index);
            return;
        }
        sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<QString> m_texts;
};

} // namespace

void replaceAll(const QSqlDatabase& db, const QStringList& fields, const RowSource& next, int expected,
                const Progress& progress)
{
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("Delete From  车辆"));

    Insert insert(db, fields);
    QVector<QVariant> values;
    int sheetRow = 0;
    int done = 0;
    report(progress, done, expected);
    while (next(values, sheetRow)) {
        insert.run(values, int(fields.size()), sheetRow);
        ++done;
        report(progress, done, std::max(expected, done));
    }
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
