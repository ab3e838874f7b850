// SPDX-License-Identifier: GPL-2.0-or-later
#include "testfolder.h"

#include "gbktext.h"
#include "schema.h"
#include "serverdatabase.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QUuid>
#include <QtGlobal>

// Gives a test its own data, in a file inside a temporary folder or in a fresh server database,
// and runs fixture statements on it. The constructor chooses once, and the other methods follow
// m_server: when it is set, connections, location and snapshots come from the server, otherwise
// from the file. exec(), scalar() and addVehicle() reach the data through db(), which opens the
// file's connection on first use and finds it again by name until the destructor removes it.
bool TestFolder::serverWanted()
{
    return qEnvironmentVariable("TAXI_TEST_STORE") == QLatin1String("server");
}

// Qt keeps connections in one registry for the whole process, so the UUID keeps two folders alive
// at once from sharing a name.
TestFolder::TestFolder()
    : m_previousDir(QDir::currentPath()),
      m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (serverWanted()) {
        if (ServerDatabase::serverUrl().isEmpty())
            qFatal("TAXI_TEST_STORE=server, but TAXI_TEST_SERVER names no test server: run the tests through scripts/test.sh");
        m_server = std::make_unique<ServerDatabase>(true);
    } else {
        Schema::createFile(dataFile());
    }
    QDir::setCurrent(path());
    qputenv("TAXI_SETTINGS", settingsFile().toLocal8Bit());
}

TestFolder::~TestFolder()
{
    // A test that touched no data, or ran on the server, has no connection under this name.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_server.reset();
    // m_dir deletes the folder after this body has run, so the working directory has to leave it
    // first.
    QDir::setCurrent(m_previousDir);
}

QString TestFolder::dataLocation() const
{
    return m_server ? m_server->url() : dataFile();
}

QSqlDatabase TestFolder::db()
{
    if (m_server)
        return m_server->db();
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    return Sql::openExisting(dataFile(), m_connection);
}

void TestFolder::exec(const QString& statement, const QVariantList& params)
{
    Sql::exec(db(), statement, params);
}

QVariant TestFolder::scalar(const QString& statement, const QVariantList& params)
{
    return Sql::scalar(db(), statement, params);
}

void TestFolder::addVehicle(const QString& plate, const QString& ownNumber, const QVariantMap& fields)
{
    QStringList columns{QStringLiteral("车号"), QStringLiteral("自编号")};
    // An empty own number is stored as null, not as empty text.
    QVariantList values{plate, ownNumber.isEmpty() ? QVariant() : QVariant(ownNumber)};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        columns << it.key();
        values << it.value();
    }
    // One placeholder per column: with 颜色 as a further field the lists are 车号,自编号,颜色 and ?,?,?. A
    // field that repeats 车号 or 自编号 would name the column twice and fail.
    exec(QStringLiteral("insert into 车辆 (%1) values (%2)")
             .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
         values);
}

void TestFolder::refuse(const QString& change, const QString& table, const QString& message)
{
    // The message goes into the SQL unescaped, so it must hold no single quote and, on the server,
    // no percent sign, which raise reads as a placeholder. The file takes one refusal in all,
    // since the trigger name is fixed; the server takes one per kind of change, since the function
    // is named after it.
    if (m_server) {
        exec(QStringLiteral("create function refuse_%1() returns trigger language plpgsql as "
                            "$$ begin raise exception '%2'; end $$").arg(change, message));
        exec(QStringLiteral("create trigger refuse before %1 on %2 for each row execute function refuse_%1()").arg(change, table));
        return;
    }
    exec(QStringLiteral("create trigger refuse before %1 on %2 begin select raise(abort, '%3'); end").arg(change, table, message));
}

void TestFolder::writeListFile(const QString& name, const QStringList& lines)
{
    ListFile::write(file(name), lines);
}

QByteArray TestFolder::dataBytes()
{
    if (m_server) {
        QByteArray rows;
        const QSqlDatabase server = db();
        QStringList tables = server.tables();
        // Sorted, so that two snapshots compare equal whatever order the driver lists the tables
        // in.
        tables.sort();
        for (const QString& table : tables) {
            QSqlQuery query = Sql::exec(server, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
            rows += table.toUtf8() + '\n';
            while (query.next()) {
                // Null gets a mark of its own to differ from empty text: the values a, null and
                // empty give a|<null>||.
                for (int i = 0; i < query.record().count(); ++i)
                    rows += query.value(i).toString().toUtf8() + (query.isNull(i) ? "<null>|" : "|");
                rows += '\n';
            }
        }
        return rows;
    }
    QFile f(dataFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
