// SPDX-License-Identifier: GPL-2.0-or-later
#include "keptstatements.h"

#include "sql.h"
#include "sqlerrors.h"
#include "sqlitehandle.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <unordered_map>

struct sqlite3_stmt;

namespace Sql {

namespace {

struct Kept {
    QPointer<QSqlDriver> driver;
    sqlite3* engine = nullptr;
    QSqlQuery query;
};

// A few statements per thread: the payment's handful, with room for another window's.
constexpr std::ptrdiff_t kMostKept = 16;

// Whether `kept` was compiled on the connection `db` is now: a connection closed, opened again or
// made anew under the same name has lost its statements.
bool stillCompiled(const Kept& kept, const QSqlDatabase& db)
{
    if (!kept.driver || kept.driver != db.driver() || !kept.engine || kept.engine != handleOf(db))
        return false;
    const QVariant statement = kept.query.result()->handle();
    return statement.isValid() && qstrcmp(statement.typeName(), "sqlite3_stmt*") == 0
        && *static_cast<sqlite3_stmt* const*>(statement.constData());
}

} // namespace

QVariant scalarKept(const QSqlDatabase& db, const QString& statement, const QVariantList& params)
{
    if (dialectOf(db) != Dialect::File)
        return scalar(db, statement, params);
    thread_local std::unordered_map<QString, Kept> kept;
    const QString key = db.connectionName() + QChar(0) + statement;
    auto it = kept.find(key);
    if (it == kept.end() || !stillCompiled(it->second, db)) {
        if (it == kept.end() && std::ssize(kept) >= kMostKept)
            kept.clear();
        Kept fresh{db.driver(), handleOf(db), QSqlQuery(db)};
        fresh.query.setForwardOnly(true);
        if (!fresh.query.prepare(translate(statement)))
            throw SqlErrors::fromError(fresh.query.lastError(), db);
        it = kept.insert_or_assign(key, std::move(fresh)).first;
    }
    QSqlQuery& query = it->second.query;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, toStorage(params[i]));
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        kept.erase(it);
        throw SqlErrors::fromError(error, db);
    }
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

} // namespace Sql
