// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverreference.h"

#include <QDate>
#include <cstdint>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <variant>

namespace {

using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

// libpq numbers its parameters: ? becomes $1, $2, …
QByteArray numbered(const QString& sql)
{
    QString out;
    int n = 0;
    // Every ? counts, even one inside a quoted literal, so statements may use it only as a
    // placeholder: "a = ? and b < ?" becomes "a = $1 and b < $2".
    for (const QChar c : sql)
        out += c == u'?' ? QStringLiteral("$%1").arg(++n) : QString(c);
    return out.toUtf8();
}

QByteArray text(const QVariant& v)
{
    // Dates go as ISO text (2024-03-05), which the server reads the same whatever its DateStyle. A
    // null value becomes empty text, not SQL NULL.
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8() : v.toString().toUtf8();
}

// The type numbers of int8, int4, int2, float8, float4 and numeric in the server's catalogue.
bool isInteger(Oid type)
{
    return type == 20 || type == 23 || type == 21;
}
bool isReal(Oid type)
{
    return type == 701 || type == 700 || type == 1700;
}

} // namespace

ServerReference::ServerReference(const QString& url) : m_connection(PQconnectdb(url.toUtf8().constData()))
{
    // PQconnectdb reports failure through the status, not by throwing; qFatal then ends the
    // process, so run() can rely on an open connection.
    if (PQstatus(m_connection) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(m_connection));
}

ServerReference::~ServerReference()
{
    PQfinish(m_connection);
}

qint64 ServerReference::run(const std::vector<Statement>& statements)
{
    // -1 means no statement has run yet, and is what an empty list returns.
    qint64 firstRows = -1;
    for (const Statement& statement : statements) {
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        for (const QVariant& v : statement.values)
            values.push_back(text(v));
        // These pointers only borrow: the bytes belong to values, which must outlive the
        // PQexecParams call.
        for (const QByteArray& v : values)
            pointers.push_back(v.constData());
        // With no types given the server infers each parameter's; the final 0 asks for results as
        // text, hence the number parsing below.
        PGresult* result = PQexecParams(m_connection, numbered(statement.sql).constData(), int(pointers.size()),
                                        nullptr, pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            qFatal("%s: %s", qPrintable(statement.sql), PQresultErrorMessage(result));
        const int rowCount = PQntuples(result);
        const int columns = PQnfields(result);
        std::vector<std::vector<Cell>> rows(size_t(rowCount), std::vector<Cell>(size_t(columns), Cell{}));
        for (int r = 0; r < rowCount; ++r) {
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL, which would parse as 0; skipping
                // leaves the cell as monostate.
                if (PQgetisnull(result, r, c))
                    continue;
                const char* value = PQgetvalue(result, r, c);
                const Oid type = PQftype(result, c);
                if (isInteger(type))
                    rows[size_t(r)][size_t(c)] = std::int64_t(std::strtoll(value, nullptr, 10));
                else if (isReal(type))
                    rows[size_t(r)][size_t(c)] = std::strtod(value, nullptr);
                else
                    rows[size_t(r)][size_t(c)] = std::string(value, size_t(PQgetlength(result, r, c)));
            }
        }
        // Frees the memory value pointed into; the cells hold copies.
        PQclear(result);
        // A first statement with 0 rows still counts, since 0 is not below 0.
        if (firstRows < 0)
            firstRows = rowCount;
    }
    return firstRows;
}
