// SPDX-License-Identifier: GPL-2.0-or-later
#include "schema.h"

#include "errors.h"
#include "sql.h"
#include "trail.h"

#include <QFile>
#include <QSqlError>
#include <QFileInfo>
#include <QUuid>

namespace Schema {

// Comment lines go before the split, so a semicolon inside one cuts nothing. The split knows no
// SQL: a semicolon within a quoted text or a trigger body in schema.sql would break that statement
// in two.
QStringList statements()
{
    QFile file(QStringLiteral(":/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("数据库结构文件缺失"));
    QString text;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            text += line + QLatin1Char('\n');
    QStringList out;
    for (const QString& statement : text.split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            out << statement.trimmed();
    return out;
}

QStringList tableStatements(const QString& table)
{
    QStringList out;
    // The space after the name and the " (" keep longer names apart: asked for 收据, neither the
    // table 收据作废 nor an index on it matches.
    for (const QString& statement : statements())
        if (statement.startsWith(QStringLiteral("CREATE TABLE %1 ").arg(table))
            || statement.contains(QStringLiteral(" ON %1 (").arg(table)))
            out << statement;
    return out;
}

QStringList laterTables()
{
    return {QStringLiteral("操作员"), QStringLiteral("操作记录"), QStringLiteral("缴费经手"), QStringLiteral("收据"),
            QStringLiteral("收据作废"), QStringLiteral("收据计数"), QStringLiteral("收据前缀"), QStringLiteral("关账")};
}

void create(const QSqlDatabase& db)
{
    Transaction transaction(db);
    // Triggers come last, as the tables they are attached to must exist.
    for (const QString& statement : statements() + Trail::fileStatements())
        Sql::exec(db, statement);
    transaction.commit();
}

void createFile(const QString& path)
{
    // SQLite would open an existing file as it is, and the removal on failure below would then
    // delete it.
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("文件“%1”已存在").arg(path));
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The handle lives in this block only: removeDatabase wants no QSqlDatabase of that
        // connection left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw DatabaseError(db.lastError().text());
        try {
            create(db);
        } catch (...) {
            // Closed first, since Windows does not delete an open file.
            db.close();
            QFile::remove(path);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace Schema
