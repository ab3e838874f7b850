// SPDX-License-Identifier: GPL-2.0-or-later
#include "clerkaccounts.h"

#include "errors.h"
#include "passworddigest.h"
#include "schema.h"
#include "serverconnection.h"
#include "serverlayout.h"
#include "sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

namespace ClerkAccounts {

namespace {

struct RoleNames {
    ClerkRole role;
    const char16_t* name;
    const char* group;
};
// The order matters: identify() takes the first group that fits, so the role with the most rights
// must stay first.
constexpr RoleNames kRoles[] = {
    {ClerkRole::Admin, u"管理员", "taxi_admin"},
    {ClerkRole::Clerk, u"收费员", "taxi_clerk"},
    {ClerkRole::Viewer, u"查询员", "taxi_viewer"},
};

bool onServer(const QSqlDatabase& db)
{
    return Sql::isServer(db);
}

bool tableExists(const QSqlDatabase& db)
{
    // to_regclass gives null for an unknown table instead of raising an error.
    if (onServer(db))
        return Sql::scalar(db, QStringLiteral("select to_regclass(?) is not null"), {kTable}).toBool();
    return Sql::scalar(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"), {kTable})
               .toInt() > 0;
}

// A string literal for the few statements that take no parameters (CREATE ROLE, ALTER ROLE).
QString literal(QString text)
{
    // Doubling keeps a quote inside the literal: a'b becomes 'a''b'.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The login as a server identifier; checkedLogin() has left nothing that needs quoting.
QString identifier(const QString& login)
{
    // The quotes also allow a login such as user, which is a reserved word of the server.
    return QLatin1Char('"') + checkedLogin(login) + QLatin1Char('"');
}

Account accountOf(const QSqlQuery& q)
{
    Account a;
    a.login = q.value(0).toString();
    a.fullName = q.value(1).toString();
    // A role name that is not in kRoles counts as the role with the fewest rights.
    a.role = roleFromName(q.value(2).toString()).value_or(ClerkRole::Viewer);
    a.disabled = q.value(3).toBool();
    return a;
}

// accountOf() reads these columns by position, so both must change together. 密码 is left out:
// list() and find() never fetch a digest.
const QString kColumns = QStringLiteral("select 登录名, 姓名, 角色, 停用 from 操作员");

int enabledAdmins(const QSqlDatabase& db)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from 操作员 where 角色 = ? and not 停用"), {roleName(ClerkRole::Admin)})
        .toInt();
}

// First in the transaction that disables a clerk: no other PC disables an administrator until it
// ends. On the server the enabled administrators' rows are locked (a PC that disables one of them
// waits, then reads without the one disabled meanwhile). A data file has one writer at a time: a
// write that changes nothing makes this one it before anything is read (after a read, the engine
// would refuse at once instead of waiting its turn).
void holdAdministrators(const QSqlDatabase& db)
{
    if (onServer(db))
        Sql::exec(db, QStringLiteral("select 登录名 from 操作员 where 角色 = ? and not 停用 for update"), {roleName(ClerkRole::Admin)});
    else
        Sql::exec(db, QStringLiteral("update 操作员 set 停用 = 停用 where 0"));
}

// The server's login: made, or given back its right to log in, its password and its one group.
void serverLogin(const QSqlDatabase& db, const QString& login, ClerkRole role, const QString& password)
{
    const QString name = identifier(login);
    const QString digest = literal(Sql::passwordDigest(db, login, password));
    const bool exists = Sql::scalar(db, QStringLiteral("select count(*) from pg_roles where rolname = ?"), {login}).toInt() > 0;
    // A login of the server that is no clerk (the register's owner, say) is not taken over.
    if (exists && !Sql::scalar(db, QStringLiteral("select exists (select from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                                                  "join pg_roles u on u.oid = m.member where u.rolname = ? "
                                                  "and g.rolname in ('taxi_admin', 'taxi_clerk', 'taxi_viewer'))"),
                                {login}).toBool())
        throw AppError(QStringLiteral("数据库服务器上已有登录名“%1”，它不是本程序的操作员。请换一个登录名。").arg(login));
    // An administrator's own session later creates and alters the logins of others, and the server
    // demands this right for that.
    const QString createRole = role == ClerkRole::Admin ? QStringLiteral(" CREATEROLE") : QString();
    // A new clerk li gives CREATE ROLE "li" LOGIN PASSWORD and the digest. All four values are
    // filled in by one arg() call, so a percent sign inside one of them is not taken for a
    // placeholder.
    Sql::exec(db, QStringLiteral("%1 ROLE %2 LOGIN%3 PASSWORD %4")
                      .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), name, createRole, digest));
    // Leaves the login in exactly one of the three groups. One that was in taxi_viewer and is now
    // a 收费员 is granted taxi_clerk and then loses taxi_viewer; a group that already fits is left
    // alone.
    for (const RoleNames& r : kRoles) {
        const bool member = Sql::scalar(db, QStringLiteral("select count(*) from pg_auth_members m "
                                                           "join pg_roles g on g.oid = m.roleid join pg_roles u on u.oid = m.member "
                                                           "where g.rolname = ? and u.rolname = ?"),
                                        {QLatin1String(r.group), login}).toInt() > 0;
        if (r.role == role && !member)
            Sql::exec(db, QStringLiteral("GRANT %1 TO %2").arg(QLatin1String(r.group), name));
        else if (r.role != role && member)
            Sql::exec(db, QStringLiteral("REVOKE %1 FROM %2").arg(QLatin1String(r.group), name));
    }
}

} // namespace

QString shownClerk(const QString& login, const QString& account)
{
    return QStringLiteral("coalesce(nullif(%2.姓名, '') || '（' || %1 || '）', %1)").arg(login, account);
}

QString roleName(ClerkRole role)
{
    for (const RoleNames& r : kRoles)
        if (r.role == role)
            return QString::fromUtf16(r.name);
    return {};
}

std::optional<ClerkRole> roleFromName(const QString& name)
{
    for (const RoleNames& r : kRoles)
        if (name == QString::fromUtf16(r.name))
            return r.role;
    return std::nullopt;
}

QString groupRole(ClerkRole role)
{
    for (const RoleNames& r : kRoles)
        if (r.role == role)
            return QLatin1String(r.group);
    return {};
}

QString checkedLogin(const QString& typed)
{
    // Applied after trimming and lower-casing: " Li_01 " passes as li_01, while 1abc is refused
    // for its first character.
    static const QRegularExpression form(QStringLiteral("^[a-z][a-z0-9_]{0,31}$"));
    const QString login = typed.trimmed().toLower();
    if (!form.match(login).hasMatch())
        throw AppError(QStringLiteral("登录名只能由英文字母、数字和下划线组成，以字母开头，最多32个字符。"));
    return login;
}

bool accountsOn(const QSqlDatabase& db)
{
    // On the server in one statement, each being a round trip: CASE leaves the table unread where
    // it does not exist, and query_to_xml reads it only where it does (a statement naming a missing
    // table would not even start).
    if (onServer(db))
        return Sql::scalar(db, QStringLiteral("select case when to_regclass(?) is null then false else (xpath('/row/n/text()', "
                                              "query_to_xml('select exists (select from ' || quote_ident(?) || ') as n', false, "
                                              "true, '')))[1]::text::boolean end"),
                           {kTable, kTable})
            .toBool();
    return tableExists(db) && Sql::scalar(db, QStringLiteral("select count(*) from 操作员")).toInt() > 0;
}

QList<Account> list(const QSqlDatabase& db)
{
    QList<Account> out;
    if (!tableExists(db))
        return out;
    QSqlQuery q = Sql::exec(db, kColumns + QStringLiteral(" order by 登录名"));
    while (q.next())
        out << accountOf(q);
    return out;
}

std::optional<Account> find(const QSqlDatabase& db, const QString& login)
{
    if (!tableExists(db))
        return std::nullopt;
    QSqlQuery q = Sql::exec(db, kColumns + QStringLiteral(" where 登录名 = ?"), {login.trimmed()});
    if (!q.next())
        return std::nullopt;
    return accountOf(q);
}

Check checkPassword(const QSqlDatabase& db, const QString& login, const QString& password)
{
    if (!tableExists(db))
        return Check::Wrong;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select 密码, 停用 from 操作员 where 登录名 = ?"), {login.trimmed()});
    // An unknown login costs the same time as a wrong password, so it does not show.
    const QString digest = q.next() ? q.value(0).toString() : QString();
    // After a failed next() the query stands on no row, so the flag is read only for a login that
    // was found.
    const bool disabled = q.isValid() && q.value(1).toBool();
    // A row whose 密码 holds no digest, such as the null that add() writes on a server, is refused
    // just like an unknown login.
    if (!PasswordDigest::isDigest(digest)) {
        PasswordDigest::matches(PasswordDigest::make(QString()), password);
        return Check::Wrong;
    }
    if (!PasswordDigest::matches(digest, password))
        return Check::Wrong;
    return disabled ? Check::Disabled : Check::Ok;
}

Check checkLogin(const QString& location, const QSqlDatabase& db, const QString& login, const QString& password,
                 Trial trial)
{
    if (!Sql::isServerUrl(location))
        return checkPassword(db, login, password);
    const QString name = QStringLiteral("login-") + QUuid::createUuid().toString(QUuid::Id128);
    Check check = Check::Ok;
    try {
        QSqlDatabase tried = Sql::openServerAs(location, name, login.trimmed().toLower(), password);
        if (trial == Trial::Keep) {
            Sql::keepOpen(tried, location, login.trimmed().toLower());
            return check;
        }
        tried.close();
    } catch (const Sql::LoginRefused& refused) {
        check = refused.disabled() ? Check::Disabled : Check::Wrong;
    }
    QSqlDatabase::removeDatabase(name);
    return check;
}

void turnOn(const QSqlDatabase& db, const QString& password)
{
    // add() opens a Transaction of its own while this one is still open, so the class has to allow
    // nesting.
    Transaction transaction(db);
    if (onServer(db)) {
        // A register made before accounts existed, or by a login that could not make roles.
        if (!tableExists(db))
            for (const QString& statement : ServerLayout::tableStatements(kTable))
                Sql::exec(db, statement);
        // Runs even when the table is already there, because add() will grant one of the group
        // roles and they must exist by then.
        for (const QString& statement : ServerLayout::clerkRoleStatements())
            Sql::exec(db, statement);
    } else if (!tableExists(db)) {
        for (const QString& statement : Schema::tableStatements(kTable))
            Sql::exec(db, statement);
    }
    // Any existing row, even a disabled one, ends the call here, before the commit.
    if (accountsOn(db))
        throw AppError(QStringLiteral("操作员已经启用。"));
    add(db, {kFirstLogin, kFirstName, ClerkRole::Admin, false}, password);
    transaction.commit();
}

void add(const QSqlDatabase& db, const Account& account, const QString& password)
{
    const QString login = checkedLogin(account.login);
    // Checked before the server is touched, so a login that is taken keeps its password and
    // groups.
    if (find(db, login))
        throw AppError(QStringLiteral("登录名“%1”已经有了。").arg(login));
    // CREATE ROLE and GRANT take part in a transaction on the server, so if the insert fails the
    // new login goes as well.
    Transaction transaction(db);
    QVariant digest;  // none on the server: the server keeps the password
    if (onServer(db))
        serverLogin(db, login, account.role, password);
    else
        digest = PasswordDigest::make(password);
    // A new account starts enabled whatever account.disabled says, which agrees with the LOGIN
    // that serverLogin() sets.
    Sql::exec(db, QStringLiteral("insert into 操作员 (登录名, 姓名, 角色, 密码, 停用) values (?, ?, ?, ?, ?)"),
              {login, account.fullName, roleName(account.role), digest, false});
    transaction.commit();
}

// The last enabled administrator is counted in the transaction that disables one, so two PCs
// disabling the last two at once leave one of them enabled.
void setDisabled(const QSqlDatabase& db, const QString& login, bool disabled)
{
    Transaction transaction(db);
    holdAdministrators(db);
    const std::optional<Account> account = find(db, login);
    if (!account)
        throw AppError(QStringLiteral("没有登录名“%1”。").arg(login));
    Sql::exec(db, QStringLiteral("update 操作员 set 停用 = ? where 登录名 = ?"), {disabled, account->login});
    if (disabled && account->role == ClerkRole::Admin && enabledAdmins(db) == 0)
        throw AppError(QStringLiteral("不能停用最后一个管理员。"));
    if (onServer(db))
        Sql::exec(db, QStringLiteral("ALTER ROLE %1 %2").arg(identifier(account->login),
                                                             disabled ? QStringLiteral("NOLOGIN") : QStringLiteral("LOGIN")));
    transaction.commit();
}

void setPassword(const QSqlDatabase& db, const QString& login, const QString& password)
{
    const std::optional<Account> account = find(db, login);
    if (!account)
        throw AppError(QStringLiteral("没有登录名“%1”。").arg(login));
    // On a server only the login changes, as the row holds no password. Requiring a row first
    // keeps this call away from server logins that are not clerks.
    if (onServer(db))
        Sql::exec(db, QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                          .arg(identifier(account->login), literal(Sql::passwordDigest(db, account->login, password))));
    else
        Sql::exec(db, QStringLiteral("update 操作员 set 密码 = ? where 登录名 = ?"),
                  {PasswordDigest::make(password), account->login});
}

void changeOwnPassword(const QSqlDatabase& db, const QString& login, const QString& password)
{
    // The server lets every login change its own password, so this needs no right to manage roles.
    // Here login serves only to compute the digest.
    if (onServer(db))
        Sql::exec(db, QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD %1").arg(literal(Sql::passwordDigest(db, login, password))));
    else
        setPassword(db, login, password);
}

ClerkIdentity identify(const QSqlDatabase& db, const QString& login)
{
    ClerkIdentity who;
    who.accountsOn = true;
    const std::optional<Account> account = find(db, login);
    who.login = account ? account->login : login.trimmed().toLower();
    who.fullName = account ? account->fullName : QString();
    if (!onServer(db)) {
        who.role = account ? account->role : ClerkRole::Viewer;
        return who;
    }
    // The server's own word: the group the session's login belongs to, asked of every group at once.
    QStringList asks;
    QVariantList groups;
    for (const RoleNames& r : kRoles) {
        asks << QStringLiteral("pg_has_role(session_user, ?, 'MEMBER')");
        groups << QLatin1String(r.group);
    }
    QSqlQuery q = Sql::exec(db, QStringLiteral("select ") + asks.join(QStringLiteral(", ")), groups);
    who.role = ClerkRole::Viewer;
    if (!q.next())
        return who;
    for (int i = 0; i < int(std::size(kRoles)); ++i)
        if (q.value(i).toBool()) {
            who.role = kRoles[i].role;
            break;
        }
    return who;
}

} // namespace ClerkAccounts
