// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a register on the server holds of what the program adds to it when it opens (the tables
// the layout gained later, the record's triggers), read in one statement: at the start each
// statement is a round trip across the office network.
namespace ServerRegisterProbe {

struct State {
    bool isRegister = false;   // the layout's first table is there
    int tablesPresent = 0;     // how many of the tables asked about are there
    qint64 triggers = 0;       // triggers named `triggerName` on the schema's tables
    qint64 ownTriggers = 0;    // of these, those calling `functionPrefix` + their own table's name
};

State read(const QSqlDatabase& db, const QString& firstTable, const QStringList& tables, const QString& triggerName,
           const QString& functionPrefix);

} // namespace ServerRegisterProbe
