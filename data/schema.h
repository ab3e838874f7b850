// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The one layout of data.vhx, from schema.sql. The program itself never creates tables: only the
// set-up, the tests and the benchmarks make files with it.
namespace Schema {

QStringList statements();
// The statements of `statements` that make `table` and its indexes.
QStringList tableStatements(const QString& table);
// Tables the layout gained after registers were made: a file may lack them, and the program
// adds them when it opens one (Trail::install).
QStringList laterTables();
// Creates the tables, and the triggers that keep the register's records, in an empty database.
void create(const QSqlDatabase& db);
// Makes a new data file at `path`; refuses to touch one that exists.
void createFile(const QString& path);

} // namespace Schema
