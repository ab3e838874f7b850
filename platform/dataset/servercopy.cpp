// SPDX-License-Identifier: GPL-2.0-or-later
#include "servercopy.h"

#include "errors.h"
#include "serverhandle.h"
#include "serverlibrary.h"

#include <QDate>
#include <QDateTime>

namespace {

// Sent to the server whenever this much has gathered.
constexpr qsizetype kChunk = 256 * 1024;

// A value in COPY's text format: \N for null, backslash escapes for the separators.
void appendValue(QByteArray& out, const QVariant& value)
{
    // Null is the unquoted marker \N, while an empty string is an empty field. A text that really
    // reads \N cannot be mistaken for null, because its backslash is doubled below.
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::QDate: text = value.toDate().toString(Qt::ISODate).toUtf8(); break;
    // Only the date part is sent; the time of day is dropped.
    case QMetaType::QDateTime: text = value.toDateTime().date().toString(Qt::ISODate).toUtf8(); break;
    case QMetaType::Bool: text = value.toBool() ? "t" : "f"; break;
    // Seventeen significant digits are enough to restore the same double when the text is read
    // back.
    case QMetaType::Double: text = QByteArray::number(value.toDouble(), 'g', 17); break;
    case QMetaType::QByteArray: text = value.toByteArray(); break;
    default: text = value.toString().toUtf8(); break;
    }
    // A raw tab would start a new field and a raw newline a new row, so both are sent as
    // two-character escapes.
    for (const char c : std::as_const(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// Quoting keeps upper case and special characters; a quote inside the name is doubled, so a"b
// becomes "a""b".
QByteArray identifier(const QString& name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
}

} // namespace

ServerCopy::ServerCopy(const QSqlDatabase& db, const QString& table, const QStringList& columns) : m_table(table)
{
    // The handle is borrowed from the Qt connection, which must stay open as long as this object
    // is in use.
    m_connection = Sql::serverHandleOf(db);
    if (!m_connection)
        throw DatabaseError(QStringLiteral("数据库连接不是数据库服务器的连接"));
    m_pq = &ServerLibrary::calls();
    QByteArray names;
    for (const QString& column : columns)
        names += (names.isEmpty() ? "" : ",") + identifier(column);
    PGresult* result = m_pq->exec(m_connection, "COPY " + identifier(table) + " (" + names + ") FROM STDIN");
    const bool started = m_pq->resultStatus(result) == PGRES_COPY_IN;
    // Copied before clear() frees the result it comes from.
    const QString text = QString::fromUtf8(m_pq->resultErrorMessage(result)).trimmed();
    m_pq->clear(result);
    if (!started)
        fail(text.isEmpty() ? QString::fromUtf8(m_pq->errorMessage(m_connection)).trimmed() : text);
    // From here the connection is in copy mode and takes no other statement until the copy has
    // ended.
    m_open = true;
}

ServerCopy::~ServerCopy()
{
    if (!m_open)
        return;
    // A non-null message makes the server fail the COPY. Results must then be read until null
    // before the connection accepts another command.
    m_pq->putCopyEnd(m_connection, "cancelled");
    while (PGresult* result = m_pq->getResult(m_connection))
        m_pq->clear(result);
}

void ServerCopy::appendRow(QByteArray& out, const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += '\t';
        appendValue(out, values[i]);
    }
    out += '\n';
}

// Returning normally does not mean the row was accepted: a refused value may show up only in
// finish().
void ServerCopy::add(const QVariantList& values)
{
    appendRow(m_buffer, values);
    if (m_buffer.size() >= kChunk)
        send();
}

void ServerCopy::addRows(const QByteArray& rows)
{
    // Rows gathered by add() go first, which keeps the order of the calls.
    send();
    m_buffer = rows;
    send();
}

void ServerCopy::send()
{
    if (!m_buffer.isEmpty() && m_pq->putCopyData(m_connection, m_buffer.constData(), int(m_buffer.size())) != 1)
        fail(QString::fromUtf8(m_pq->errorMessage(m_connection)).trimmed());
    m_buffer.clear();
}

void ServerCopy::finish()
{
    send();
    if (m_pq->putCopyEnd(m_connection, nullptr) != 1)
        fail(QString::fromUtf8(m_pq->errorMessage(m_connection)).trimmed());
    QString text;
    bool ok = true;
    while (PGresult* result = m_pq->getResult(m_connection)) {
        if (m_pq->resultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            text = QString::fromUtf8(m_pq->resultErrorMessage(result)).trimmed();
        }
        m_pq->clear(result);
    }
    // Cleared before fail(), which would otherwise try to end the copy a second time.
    m_open = false;
    if (!ok)
        fail(text);
}

void ServerCopy::fail(const QString& serverText)
{
    // Ends a copy still running and clears m_open, so the destructor does not repeat this when the
    // exception unwinds.
    if (m_open) {
        m_pq->putCopyEnd(m_connection, "failed");
        while (PGresult* result = m_pq->getResult(m_connection))
            m_pq->clear(result);
        m_open = false;
    }
    const bool lost = m_pq->status(m_connection) != CONNECTION_OK;
    const QString message = lost
        ? QStringLiteral("与数据库服务器的连接中断了，表“%1”的数据没有保存。请确认服务器已开启、网络畅通后再试。").arg(m_table)
        : QStringLiteral("数据库服务器不接受表“%1”中的数据：有的值不符合该列的类型，或表中没有该列（下面服务器的"
                         "说明中，line 是第几条记录，column 是哪个字段）。这些数据没有保存。").arg(m_table);
    throw DatabaseError(serverText.isEmpty() ? message : message + QLatin1Char('\n') + serverText);
}
