#include "datafilecheck.h"

#include "errors.h"
#include "schema.h"
#include "sql.h"
#include "sqlitebackup.h"

#include <QAtomicInt>
#include <QSet>
#include <QSqlQuery>

namespace DataFileCheck {

namespace {

// Table name and column name of every column, as a set.
QSet<QString> columnsOf(const QSqlDatabase& db)
{
    QSet<QString> columns;
    QSqlQuery tables = Sql::exec(db, QStringLiteral("select name from sqlite_master where type = 'table'"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& table : names) {
        QSqlQuery info = Sql::exec(db, QStringLiteral("select name from pragma_table_info(?)"), {table});
        while (info.next())
            columns << table + QLatin1Char('.') + info.value(0).toString();
    }
    return columns;
}

QString nextName()
{
    static QAtomicInt counter;
    return QStringLiteral("DataFileCheck-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs `work` on a fresh connection that is gone again afterwards.
template <typename Work>
auto withConnection(const QString& path, bool readOnly, Work work)
{
    const QString name = nextName();
    struct Remove {
        QString name;
        ~Remove() { QSqlDatabase::removeDatabase(name); }
    } remove{name};
    QSqlDatabase db = path.isEmpty() ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)
                                     : Sql::openExisting(path, name, readOnly);
    if (path.isEmpty()) {
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    auto result = work(db);
    db.close();
    return result;
}

} // namespace

QString problem(const QString& path)
{
    QSet<QString> found;
    try {
        found = withConnection(path, true, columnsOf);
    } catch (const AppError&) {
        return QStringLiteral("不是本程序的数据文件");
    }
    const QSet<QString> expected = withConnection(QString(), false, [](const QSqlDatabase& db) {
        Schema::create(db);
        return columnsOf(db);
    });
    if (!found.contains(expected))
        return QStringLiteral("不是本程序的数据文件");
    return SqliteBackup::integrityProblem(path);
}

} // namespace DataFileCheck
