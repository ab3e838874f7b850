// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clerk.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The register's clerks: the table 操作员 in data.vhx, where each row carries its Argon2id
// digest, and on a database server, where each clerk is a login of the server in one of the
// group roles taxi_admin, taxi_clerk or taxi_viewer and the server keeps the password. The same
// calls serve both stores.
namespace ClerkAccounts {

inline const QString kTable = QStringLiteral("操作员");
// The first account, made when accounts are turned on.
inline const QString kFirstLogin = QStringLiteral("admin");
inline const QString kFirstName = QStringLiteral("管理员");

QString roleName(ClerkRole role);                        // 管理员, 收费员, 查询员
// The SQL of a clerk as people know them, 姓名（登录名）, from the login in `login` and the row `account`
// of 操作员 joined on it; a login without an account (removed, or recorded before accounts) as it is.
QString shownClerk(const QString& login, const QString& account);
std::optional<ClerkRole> roleFromName(const QString& name);
// The server's group role of `role`.
QString groupRole(ClerkRole role);

struct Account {
    QString login;
    QString fullName;
    ClerkRole role = ClerkRole::Viewer;
    bool disabled = false;
};

// Whether the register has accounts: 操作员 exists and holds a row.
bool accountsOn(const QSqlDatabase& db);
QList<Account> list(const QSqlDatabase& db);
std::optional<Account> find(const QSqlDatabase& db, const QString& login);

// A login name as stored: lower case; AppError (Chinese) unless it is 1 to 32 letters, digits or
// underscores beginning with a letter, which every store takes as it stands.
QString checkedLogin(const QString& typed);

// The data file's check of a login. Disabled is told only for the right password.
enum class Check { Ok, Wrong, Disabled };
Check checkPassword(const QSqlDatabase& db, const QString& login, const QString& password);
// The same check on either store: on the server named by `location`, a connection of its own
// tries the login; with Trial::Keep a login the server took keeps it open for the register
// (Sql::keepOpen).
enum class Trial { Close, Keep };
Check checkLogin(const QString& location, const QSqlDatabase& db, const QString& login, const QString& password,
                 Trial trial = Trial::Close);

// Turns accounts on: the first account kFirstLogin / kFirstName, an administrator whose password
// is `password`, in one transaction (on a data file older than 操作员, the table is made in it).
// On a server the session must be allowed to create logins.
void turnOn(const QSqlDatabase& db, const QString& password);
// A new account; refused when the login exists.
void add(const QSqlDatabase& db, const Account& account, const QString& password);
// Disables or enables `login`; the last enabled administrator stays enabled.
void setDisabled(const QSqlDatabase& db, const QString& login, bool disabled);
// A new password for `login`, as an administrator sets it.
void setPassword(const QSqlDatabase& db, const QString& login, const QString& password);
// The session's own new password (the caller has checked the current one).
void changeOwnPassword(const QSqlDatabase& db, const QString& login, const QString& password);

// Who `login` is in the register of `db`: name and role (on a server the role is the session's
// group role, as the server enforces it).
ClerkIdentity identify(const QSqlDatabase& db, const QString& login);

} // namespace ClerkAccounts
