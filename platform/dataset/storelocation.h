// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the program keeps its data: a data file (data.vhx by default) or a database on a server,
// named by a postgresql:// URL.
namespace StoreLocation {

// True when `location` names a database server rather than a data file.
bool isServer(const QString& location);

// Opens the data file (see Sql::openExisting, with its checks for a read-only or locked file) or
// the server's database (see Sql::openServer).
QSqlDatabase open(const QString& location, const QString& connectionName, bool readOnly = false);

} // namespace StoreLocation
