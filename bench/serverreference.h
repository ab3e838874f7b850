// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

typedef struct pg_conn PGconn;

// The reference for a window's query on the server: libpq on a connection of its own, running
// each statement with PQexecParams (values as text, as a libpq program binds them) and keeping
// every row in memory as a C program would (numbers as numbers, texts as std::string).
class ServerReference {
public:
    struct Statement {
        QString sql; // with ? for each value, as the program writes it
        QVariantList values;
    };
    explicit ServerReference(const QString& url);
    ~ServerReference();
    ServerReference(const ServerReference&) = delete;
    ServerReference& operator=(const ServerReference&) = delete;
    // Runs each statement and reads all its rows; returns the rows read by the first.
    qint64 run(const std::vector<Statement>& statements);

private:
    PGconn* m_connection = nullptr;
};
