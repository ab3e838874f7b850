// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverdatabase.h"

#include "errors.h"
#include "serverconnection.h"
#include "serverlayout.h"
#include "sql.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// Runs one statement on the server's maintenance database.
void administer(const QString& statement)
{
    // A fresh name for each call, since adding a connection under a name in use would replace the
    // existing one.
    const QString connection = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner scope destroys `admin` before removeDatabase(), which needs every QSqlDatabase
        // copy of the connection to be gone.
        QSqlDatabase admin = Sql::openServer(ServerDatabase::serverUrl(), connection);
        Sql::exec(admin, statement);
        admin.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

QString ServerDatabase::serverUrl()
{
    // Only the presence of TAXI_TEST_TLS counts, not its value: setting it to 0 chooses the TLS
    // server as well.
    return qEnvironmentVariableIsSet("TAXI_TEST_TLS") ? tlsServerUrl() : qEnvironmentVariable("TAXI_TEST_SERVER");
}

QString ServerDatabase::tlsServerUrl()
{
    return qEnvironmentVariable("TAXI_TEST_SERVER_TLS");
}

QString ServerDatabase::withDatabase(const QString& url, const QString& name)
{
    static const QRegularExpression parts(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(?:/[^?]*)?(\\?.*)?$"));
    const QRegularExpressionMatch m = parts.match(url);
    return m.captured(1) + QLatin1Char('/') + name + m.captured(2);
}

// Id128 gives bare hex digits without braces or hyphens, so the name can stand unquoted in CREATE
// and DROP DATABASE. m_connection is built from m_name, so m_name has to be declared first in the
// class.
ServerDatabase::ServerDatabase(bool layout)
    : m_name(QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128)),
      m_connection(QStringLiteral("server-fixture-") + m_name)
{
    administer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    if (layout)
        ServerLayout::createDatabase(url());
}

ServerDatabase::~ServerDatabase()
{
    // The connection exists only if the test called db().
    if (QSqlDatabase::contains(m_connection)) {
        // `false` keeps Qt from reopening a closed connection just to close it. The temporary ends
        // with the statement, so no copy is left when the connection is removed.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    // Connections the test left open (a window's, a failed test's) go with the database.
    try {
        administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        // An exception must not leave a destructor, so a failed drop is only reported.
        qWarning("test database %s stays: %s", qPrintable(m_name), e.what());
    }
}

QSqlDatabase ServerDatabase::db()
{
    // The first call opens the connection and later calls share it, so a transaction begun through
    // one handle is seen through the others.
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    return Sql::openServer(url(), m_connection);
}

QStringList tableRows(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The table name is put into the text because an identifier can't be bound as a value. The
    // table needs a rowid column, which fixes the order and is left out of the rows below.
    if (!query.exec(QStringLiteral("select * from %1 order by rowid").arg(table)))
        throw DatabaseError(query.lastError().text());
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i) {
            if (query.record().fieldName(i) == QLatin1String("rowid"))
                continue;
            const QVariant v = query.value(i);
            // Null is tested first because a null date would otherwise turn into empty text. A row
            // of 7, null, 5 January 2005 and true comes out as "7|NULL|2005-01-05|1".
            if (v.isNull())
                row << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDate)
                row << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::Bool)
                row << QString::number(v.toBool());
            else
                row << v.toString();
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}
