#pragma once

#include "demodata.h"

#include <QString>
#include <QStringList>
#include <optional>

// The layout of schema.sql in the server's own types: text that compares without letter case as
// citext, amounts as numeric, yes/no as boolean, dates as date; the same columns in the same order,
// the same indexes, and last in every table the key `rowid`, which the server lacks and the dataset
// layer selects on both engines. YEAR() and MONTH() become functions of the database.
namespace ServerLayout {

QStringList statements();

// Makes the layout, and with `demo` the demonstration rows, in the database of `url`, all or
// nothing. Refuses a database that already holds a table of the register.
void createDatabase(const QString& url, const std::optional<DemoData::Size>& demo = std::nullopt);

} // namespace ServerLayout
