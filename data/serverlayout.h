// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "demodata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The layout of schema.sql in the server's own types: text that compares without letter case as
// citext, amounts as numeric, yes/no as boolean, dates as date; the same columns in the same order,
// the same indexes, and last in every table the key `rowid`, which the server lacks and the dataset
// layer selects on both engines. YEAR() and MONTH() become functions of the database.
namespace ServerLayout {

QStringList statements();
// The register's tables in the order of schema.sql, and a table's columns (the key not counted).
QStringList tables();
QStringList columns(const QString& table);
// A table's columns as schema.sql declares them ("金额 REAL", …).
QStringList declarations(const QString& table);

// The clerks' group roles taxi_admin, taxi_clerk and taxi_viewer, made where missing (roles belong
// to the whole server, shared by its databases), and the rights of each on the register's tables.
QStringList clerkRoleStatements();
// One table of the layout and its indexes, as the server makes them.
QStringList tableStatements(const QString& table);

// Whether the database of `db` holds the register's tables.
bool exists(const QSqlDatabase& db);
// Makes the layout; within the caller's transaction, if there is one.
void create(const QSqlDatabase& db);

// Makes the layout, and with `demo` the demonstration rows, in the database of `url`, all or
// nothing. Refuses a database that already holds a table of the register.
void createDatabase(const QString& url, const std::optional<DemoData::Size>& demo = std::nullopt);

} // namespace ServerLayout
