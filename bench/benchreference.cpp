// SPDX-License-Identifier: GPL-2.0-or-later
#include "benchreference.h"

#include <QFile>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <variant>

namespace {
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;
}

ReferenceQuery::ReferenceQuery(const QString& file)
{
    // Read-only mode also means that a missing file is an error rather than a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    // The program's connection has a 64 MB page cache.
    sqlite3_exec(m_db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
}

ReferenceQuery::~ReferenceQuery()
{
    // SQLite refuses to close a connection with statements still open; run() finalizes each of its
    // own.
    sqlite3_close(m_db);
}

qint64 ReferenceQuery::run(const std::vector<Statement>& statements)
{
    // Means no statement has run yet, and is returned for an empty list. A first statement without
    // rows sets it to 0, so later ones cannot replace it.
    qint64 firstRows = -1;
    for (const Statement& statement : statements) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql.constData(), sqlite3_errmsg(m_db));
        for (int i = 0; i < statement.values.size(); ++i) {
            const QVariant& v = statement.values[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                // SQLite counts parameters from 1. It must copy the text, because the byte array
                // is gone before the statement is stepped.
                sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(st, i + 1, v.toDouble());
            }
        }
        std::vector<std::vector<Cell>> rows;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Cells start out as monostate, so a NULL column needs no assignment.
            std::vector<Cell>& row = rows.emplace_back(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row[size_t(c)] = std::int64_t(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(st, c); break;
                case SQLITE_NULL: break;
                default:
                    // The length is asked for after the text conversion and given explicitly, so
                    // texts containing zero bytes are kept whole.
                    row[size_t(c)] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                 size_t(sqlite3_column_bytes(st, c)));
                }
            }
        }
        sqlite3_finalize(st);
        if (firstRows < 0)
            firstRows = qint64(rows.size());
    }
    return firstRows;
}
