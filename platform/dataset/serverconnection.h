#pragma once

#include <QSqlDatabase>
#include <QString>

// The register on a PostgreSQL server, reached by a libpq URL:
//   postgresql://[user@][host][:port][,host2[:port2]…]/dbname[?host=/socket/dir&port=…&…]
// The server's password is never ours to keep: libpq finds it itself (~/.pgpass, PGPASSFILE),
// or the server needs none (peer, SCRAM with a stored secret), so a URL with a password is refused.
namespace Sql {

// Whether `text` is a server URL rather than the path of a data file.
bool isServerUrl(const QString& text);

// Opens a connection named `connectionName` to the database of `url`. Throws DatabaseError with a
// Chinese message (bad URL, password in it, no PostgreSQL driver installed, server not reachable,
// database missing, login refused) and the server's text on a second line.
QSqlDatabase openServer(const QString& url, const QString& connectionName);

// Whether `db` is a connection to a server (rather than a data file).
bool isServer(const QSqlDatabase& db);

// The name of the database `url` names (empty when it names none).
QString serverDatabase(const QString& url);
// `url` naming the database `database` on the same server, everything else as it was.
QString withServerDatabase(const QString& url, const QString& database);

// Whether `url` reaches a server on another machine (not over a Unix socket, not this machine by
// name or loopback address) without saying how the link is encrypted (no sslmode): what it sends
// may then cross the office network in clear text.
bool sendsInClear(const QString& url);

} // namespace Sql
