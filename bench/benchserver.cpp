// SPDX-License-Identifier: GPL-2.0-or-later
#include "benchserver.h"

#include "benchdata.h"
#include "serverlayout.h"
#include "serverconnection.h"
#include "sql.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>

namespace {

// Makes benchmark databases on a PostgreSQL server and keeps them for later runs.
// benchServerDatabase() looks the name up in the server's catalogue and, if it is absent, has the
// database created, filled, vacuumed and finally renamed, with the maintenance statements going
// through a short-lived named connection. Each such connection lives in an inner block, because Qt
// wants every handle gone before removeDatabase().
void administer(const QString& url, const QStringList& statements)
{
    {
        QSqlDatabase db = Sql::openServer(url, QStringLiteral("bench-admin"));
        for (const QString& statement : statements)
            Sql::exec(db, statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
}

} // namespace

QString withDatabase(const QString& url, const QString& name)
{
    // Captures the part before the path and the query string, dropping the old database name:
    // host/old?x=1 with the name new becomes host/new?x=1.
    static const QRegularExpression parts(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(?:/[^?]*)?(\\?.*)?$"));
    const QRegularExpressionMatch m = parts.match(url);
    return m.captured(1) + QLatin1Char('/') + name + m.captured(2);
}

// A demo database of the given size on the server, made once (under another name first, so an
// interrupted run leaves no half-filled one behind), vacuumed and analysed as autovacuum would.
QString benchServerDatabase(const QString& server, int vehicles, int fees)
{
    const QString name = QStringLiteral("bench_%1_%2_m%3").arg(vehicles).arg(fees).arg(kBenchSpreadMonths);
    bool exists = false;
    {
        QSqlDatabase db = Sql::openServer(server, QStringLiteral("bench-admin"));
        exists = Sql::scalar(db, QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt() > 0;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    if (exists)
        return withDatabase(server, name);
    QElapsedTimer timer;
    timer.start();
    const QString partial = name + QStringLiteral("_part");
    administer(server, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(partial), QStringLiteral("CREATE DATABASE %1").arg(partial)});
    ServerLayout::createDatabase(withDatabase(server, partial), DemoData::Size{vehicles, fees, true, kBenchSpreadMonths});
    administer(withDatabase(server, partial), {QStringLiteral("VACUUM ANALYZE")});
    // Sent through the original URL, since PostgreSQL cannot rename the database a session is
    // connected to.
    administer(server, {QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(partial, name)});
    std::printf("generated %s in %.1f s\n", qPrintable(name), timer.elapsed() / 1000.0);
    return withDatabase(server, name);
}

