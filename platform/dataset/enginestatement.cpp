// SPDX-License-Identifier: GPL-2.0-or-later
#include "enginestatement.h"

#include "errors.h"
#include "sqlerrors.h"
#include "sql.h"
#include "sqlitehandle.h"

#include <QByteArray>
#include <QDateTime>
#include <sqlite3.h>

// Wraps one prepared SQLite statement from compilation to finalizing, with errors turned into
// DatabaseError. This constructor fetches the engine's handle from the Qt connection and hands
// over to the other one, which compiles the text. A caller then binds parameters, calls step()
// until it returns false and reads columns after each true. Before binding again for another run
// it calls reset(), since the engine refuses new values while a statement is under way.
EngineStatement::EngineStatement(const QSqlDatabase& db, const QString& statement) : EngineStatement(Sql::handleOf(db), statement)
{
}

EngineStatement::EngineStatement(sqlite3* db, const QString& statement) : m_db(db)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("数据库连接不是 SQLite 连接"));
    const QByteArray text = statement.toUtf8();
    // The tail pointer is null, so where the text holds several statements the first one is
    // compiled and the rest ignored.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        // The destructor does not run when this constructor throws, so the handle is given up
        // here. Finalizing a null handle does nothing.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail();
    }
    if (!m_statement) // only blanks or a comment
        throw DatabaseError(QStringLiteral("空的 SQL 语句"));
}

EngineStatement::~EngineStatement()
{
    sqlite3_finalize(m_statement);
}

// The engine's text goes to support; the clerk reads what happened and what to do.
void EngineStatement::fail() const
{
    const char* file = sqlite3_db_filename(m_db, "main");
    // Reads the connection's most recent error, so it must be called before another engine call on
    // m_db replaces it. The file name can be null, which becomes an empty path.
    throw DatabaseError(SqlErrors::describe(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)),
                                            file ? QString::fromUtf8(file) : QString()));
}

void EngineStatement::bind(int index, const QVariant& raw)
{
    const QVariant value = Sql::toStorage(raw);
    // The engine counts parameters from 1, callers from 0: index 0 binds parameter 1.
    const int at = index + 1;
    int rc = SQLITE_OK;
    // Null texts and bytes bind as NULL, as the Qt driver binds them.
    const bool null = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())
                      || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
    if (null) {
        rc = sqlite3_bind_null(m_statement, at);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_statement, at, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, at, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine take its own copy; `bytes` is gone when this case
            // ends, long before the statement runs.
            rc = sqlite3_bind_blob64(m_statement, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            // Reads the string inside the variant without copying it; `value` lives until the end
            // of the method.
            const QString& text = *static_cast<const QString*>(value.constData());
            // The length is in bytes, not characters: a text of 3 UTF-16 units passes 6.
            rc = sqlite3_bind_text16(m_statement, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            // Fixed width with milliseconds, so stored times compare as text in time order: five
            // past nine becomes "09:05:00.000".
            const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            rc = sqlite3_bind_text16(m_statement, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(m_statement, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void EngineStatement::bindUtf8(int index, const char* utf8, int bytes)
{
    // Unlike bind(), this skips Sql::toStorage. SQLITE_STATIC leaves the engine with the caller's
    // pointer; a null pointer binds NULL.
    if (sqlite3_bind_text(m_statement, index + 1, utf8, bytes, SQLITE_STATIC) != SQLITE_OK)
        fail();
}

bool EngineStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset at once, so that a later run starts afresh.
    sqlite3_reset(m_statement);
    // The reset reports the failed step's error again on the connection, so fail() still finds its
    // code and message. fail() does not return, which is why no value follows.
    fail();
}

void EngineStatement::reset()
{
    // The result is ignored because it repeats the error of the last step, which step() has
    // already thrown.
    sqlite3_reset(m_statement);
}

int EngineStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString EngineStatement::columnName(int column) const
{
    QString name = QString::fromUtf8(sqlite3_column_name(m_statement, column));
    name.remove(QLatin1Char('"'));
    // "t"."name" loses its quotes and then everything up to the last dot, leaving name. Without a
    // dot lastIndexOf gives -1, and mid(0) keeps the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QVariant EngineStatement::value(int column) const
{
    // The type is asked before a value is fetched, because a conversion by the engine may make it
    // undefined. EngineCells::engineValue maps the storage classes the same way, and the two
    // should stay in step.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB: {
        // The pointer belongs to the engine and lasts until the next step or reset; QByteArray
        // copies the bytes at once.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }
    }
}
