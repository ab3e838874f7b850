#include "testfolder.h"

#include "gbktext.h"
#include "schema.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QUuid>

TestFolder::TestFolder()
    : m_previousDir(QDir::currentPath()),
      m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::Id128))
{
    Schema::createFile(dataFile());
    QDir::setCurrent(path());
    qputenv("TAXI_SETTINGS", settingsFile().toLocal8Bit());
}

TestFolder::~TestFolder()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    QDir::setCurrent(m_previousDir);
}

QSqlDatabase TestFolder::db()
{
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
    QVariantList values{plate, ownNumber.isEmpty() ? QVariant() : QVariant(ownNumber)};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        columns << it.key();
        values << it.value();
    }
    exec(QStringLiteral("insert into 车辆 (%1) values (%2)")
             .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
         values);
}

void TestFolder::writeListFile(const QString& name, const QStringList& lines)
{
    ListFile::write(file(name), lines);
}

QByteArray TestFolder::dataBytes() const
{
    QFile f(dataFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
