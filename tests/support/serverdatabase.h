// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A database of its own for one test on the server named by TAXI_TEST_SERVER (scripts/test.sh
// starts a private one), dropped again when the test ends. The server's role may create databases.
class ServerDatabase {
public:
    // The URL of the test server's maintenance database; empty when no server is given. With
    // TAXI_TEST_TLS set it is the one over the encrypted link (tlsServerUrl()).
    static QString serverUrl();
    // The test server over an encrypted link, verify-full against the cluster's own CA
    // (TAXI_TEST_SERVER_TLS); empty when none is given.
    static QString tlsServerUrl();
    // `url` with its database name replaced by `name`.
    static QString withDatabase(const QString& url, const QString& name);

    // A new database: empty, or with the register's layout.
    explicit ServerDatabase(bool layout = true);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString name() const { return m_name; }
    QString url() const { return withDatabase(serverUrl(), m_name); }
    // A connection of the test's own to the database, for fixture rows and checks.
    QSqlDatabase db();

private:
    QString m_name;
    QString m_connection;
};

// Every row of `table` in the order of its key, each value as text the same way on both engines
// (dates ISO, yes/no 0/1, numbers as written), the key itself left out: to compare a server's
// table with a file's.
QStringList tableRows(const QSqlDatabase& db, const QString& table);

// Skips the test function where no test server is given.
#define SKIP_WITHOUT_SERVER()                                                                       \
    do {                                                                                            \
        if (ServerDatabase::serverUrl().isEmpty())                                                  \
            QSKIP("no test server: TAXI_TEST_SERVER is not set (scripts/test.sh starts one)");      \
    } while (false)
