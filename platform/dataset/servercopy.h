// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct pg_conn;
namespace ServerLibrary {
struct Calls;
}

// Rows streamed into a table of a server through COPY: one round trip for many rows, and every
// value converted by the server from its text form, as the column's type reads it (dates as ISO
// text, yes/no as 0/1 or true/false, numbers as written). Run it inside the caller's transaction.
class ServerCopy {
public:
    // Starts the copy into `columns` of `table`. Throws DatabaseError.
    ServerCopy(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    // Ends an unfinished copy as failed: none of its rows stay.
    ~ServerCopy();
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;

    // One row, a value per column; null values stay null.
    void add(const QVariantList& values);
    // Rows written before by appendRow, for a writer that gathers them while another copy runs.
    void addRows(const QByteArray& rows);
    static void appendRow(QByteArray& out, const QVariantList& values);
    // Sends the rest and waits for the server's verdict. Throws DatabaseError (in Chinese, the
    // server's text with the row and column below) when it refuses a value or the connection is lost.
    void finish();

private:
    void send();
    [[noreturn]] void fail(const QString& serverText);

    pg_conn* m_connection = nullptr;
    const ServerLibrary::Calls* m_pq = nullptr;
    QString m_table;
    QByteArray m_buffer;
    bool m_open = false;
};
