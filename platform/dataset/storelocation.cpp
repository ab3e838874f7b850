// SPDX-License-Identifier: GPL-2.0-or-later
#include "storelocation.h"

#include "serverconnection.h"
#include "sql.h"

namespace StoreLocation {

// Chooses the opener by the form of the location: a server URL is trimmed before opening, anything
// else goes to openExisting as given, together with readOnly.
bool isServer(const QString& location)
{
    return Sql::isServerUrl(location);
}

QSqlDatabase open(const QString& location, const QString& connectionName, bool readOnly)
{
    if (isServer(location))
        return Sql::openServer(location.trimmed(), connectionName);
    return Sql::openExisting(location, connectionName, readOnly);
}

} // namespace StoreLocation
