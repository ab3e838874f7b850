// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

struct sqlite3;

// The reference for a window's query: the sqlite3 C API on its own read-only connection, with the
// program's page cache size, running statements and keeping every row in memory as a C API
// program would (numbers as numbers, texts as std::string).
class ReferenceQuery {
public:
    struct Statement {
        QString sql;
        QVariantList values; // texts and numbers, bound in order
    };
    explicit ReferenceQuery(const QString& file);
    ~ReferenceQuery();
    ReferenceQuery(const ReferenceQuery&) = delete;
    ReferenceQuery& operator=(const ReferenceQuery&) = delete;
    // Runs each statement and reads all its rows; returns the rows read by the first.
    qint64 run(const std::vector<Statement>& statements);

private:
    sqlite3* m_db = nullptr;
};
