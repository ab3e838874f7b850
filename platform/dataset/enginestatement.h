// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the engine's own handle of a connection. Rows are read and values bound
// without the driver's per-value QVariant copies: the paths that touch every row of a large
// table use it. The connection must outlive the statement.
class EngineStatement {
public:
    // Throws DatabaseError (in Chinese, the engine's text below) when the statement does not compile.
    EngineStatement(const QSqlDatabase& db, const QString& statement);
    // The same on a connection of the engine's own, opened without the driver.
    EngineStatement(sqlite3* db, const QString& statement);
    ~EngineStatement();
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    // Binds the stored form of `value` (see Sql::toStorage) to parameter `index`, counted from 0.
    void bind(int index, const QVariant& value);
    // Binds `bytes` of UTF-8 text, which must stay as they are until the statement has run: a
    // bulk insert binds from its own buffer without a copy.
    void bindUtf8(int index, const char* utf8, int bytes);
    // Runs to the next row; false when there is none. Throws DatabaseError as above.
    bool step();
    // Makes the statement ready to run again; the bound values stay.
    void reset();

    int columnCount() const;
    // The column's name as the Qt driver gives it: without quotes or a table prefix.
    QString columnName(int column) const;
    // The value of a column of the current row in the form the Qt driver gives it.
    QVariant value(int column) const;
    sqlite3_stmt* handle() const { return m_statement; }

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
