// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryFile>
#include <memory>

#include "errors.h"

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
// The same as `login` with `password` instead of the URL's user (LoginRefused when refused).
QSqlDatabase openServerAs(const QString& url, const QString& connectionName, const QString& login,
                          const QString& password);

// Whether `db` is a connection to a server (rather than a data file).
bool isServer(const QSqlDatabase& db);

// The server refused a login: no or a wrong password, or a login it does not allow (`disabled`).
class LoginRefused : public DatabaseError {
public:
    LoginRefused(const QString& text, bool disabled) : DatabaseError(text), m_disabled(disabled) {}
    bool disabled() const { return m_disabled; }

private:
    bool m_disabled;
};

// From now on every connection of this program to a server logs in as `login` with `password`
// (handed to libpq with each connection, kept in this process's memory only, never written
// anywhere), instead of the URL's user and ~/.pgpass. An empty login goes back to the URL's own.
void signInAs(const QString& login, const QString& password);
QString signedInLogin();

// A connection the login opened before the register (the one that found whether clerks must log
// in, or the one that tried the clerk's password), kept open for whoever opens the register next:
// each further connection costs the server a log-in and the driver's own statements. Kept for
// `url` as the login it was opened with; a new keep, or a sign-in as another login, lets the
// previous one go.
void keepOpen(const QSqlDatabase& db, const QString& url, const QString& login);
// The kept connection to `url` when it was opened as the signed-in login (invalid otherwise);
// it is the caller's from now on, and removeDatabase() of its name lets it go.
QSqlDatabase takeKept(const QString& url);

// How a program this one starts (pg_dump) logs in as this one does: with the signed-in login as
// the URL's user and its password in a private file for libpq (PGPASSFILE, readable by this user
// only, removed when this goes), never on a command line or in the environment. Without a
// signed-in login, the URL as it is and ~/.pgpass as usual.
class ChildLogin {
public:
    explicit ChildLogin(const QString& url);
    ~ChildLogin();
    ChildLogin(const ChildLogin&) = delete;
    ChildLogin& operator=(const ChildLogin&) = delete;
    const QString& url() const { return m_url; }
    // PGPASSFILE, when there is a file; empty otherwise.
    QString passwordFile() const;

private:
    QString m_url;
    std::unique_ptr<QTemporaryFile> m_file;
};

// libpq's SCRAM digest of `password` for role `login`, made on this side of the connection `db`:
// CREATE ROLE and ALTER ROLE send it instead of the password, so no clear password reaches the
// server or its log.
QString passwordDigest(const QSqlDatabase& db, const QString& login, const QString& password);

// The name of the database `url` names (empty when it names none).
QString serverDatabase(const QString& url);
// `url` naming the database `database` on the same server, everything else as it was.
QString withServerDatabase(const QString& url, const QString& database);

// Whether `url` reaches a server on another machine (not over a Unix socket, not this machine by
// name or loopback address) without saying how the link is encrypted (no sslmode): what it sends
// may then cross the office network in clear text.
bool sendsInClear(const QString& url);

} // namespace Sql
