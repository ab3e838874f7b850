// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverconnection.h"

#include "errors.h"
#include "serverhandle.h"
#include "serverlibrary.h"
#include "serverlink.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

namespace Sql {

namespace {

// Opens PostgreSQL connections through Qt's driver and turns libpq's failures into Chinese
// messages a user can act on. A URL goes through parse into a ServerAddress, connectOptions adds
// the program's defaults to it, and openServerAs opens it or throws. Two process-wide records, the
// login in force and one connection kept for reuse, are shared between threads and touched only
// under signInLock. signInAs decides which login openServer, takeKept and ChildLogin use
// afterwards, so it has to run before them. The remaining functions read or rewrite a URL without
// connecting.
const QString kDriver = QStringLiteral("QPSQL");

// An empty login means nobody has signed in: the URL's user then applies and libpq looks up the
// password itself.
struct SignIn {
    QString login;
    QString password;
};
// Read by connections opened in worker threads as well.
QMutex signInLock;
// Returns a reference to the shared record, so the caller must hold signInLock while using it. The
// mutex is not recursive: code that already holds it calls this and not signedInLogin(), which
// would wait for itself.
SignIn& signIn()
{
    static SignIn s;
    return s;
}

// At most one connection is kept. It is stored by name and not as a QSqlDatabase, because a stored
// copy would still be in use when removeDatabase() is called. An empty connectionName means that
// nothing is kept.
struct Kept {
    QString url;
    QString login;
    QString connectionName;
};
// Under signInLock.
Kept& kept()
{
    static Kept k;
    return k;
}
// Closes the kept connection as well as forgetting it. Where the connection passes to a caller, as
// in takeKept, the record is cleared directly instead.
void dropKept(Kept& k)
{
    if (!k.connectionName.isEmpty())
        QSqlDatabase::removeDatabase(k.connectionName);
    k = {};
}

// The parts of a URL, decoded, as libpq takes them.
struct ServerAddress {
    // Empty when the URL names no user. openServerAs overwrites it with the login it is given, so
    // that failure() names the user who was really tried.
    QString user;
    // Runs parallel to ports: entry i of both lists comes from the same host entry, and a host
    // without a port adds an empty string to ports.
    QStringList hosts;
    QStringList ports;
    QString database;
    QList<QPair<QString, QString>> parameters;
    // Set for a password before the @ and for a password parameter alike. The one before the @ is
    // noticed here but not stored.
    bool hasPassword = false;

    // Gives the first value of the key. A missing key and an empty value both come back empty, and
    // the callers treat the two alike.
    QString parameter(const QString& key) const
    {
        for (const auto& [k, v] : parameters)
            if (k == key)
                return v;
        return {};
    }
    // Where the server is, as a user recognises it.
    QString place() const
    {
        // A host or port given as a parameter goes before the one in the address part, as it does
        // when connecting. No host at all, or one starting with a slash (a socket directory), is
        // shown as this computer. Thus "db1:5433" stays as it is, while "/var/run/postgresql"
        // becomes "本机".
        QString host = parameter(QStringLiteral("host"));
        if (host.isEmpty())
            host = hosts.join(QLatin1Char(','));
        if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
            host = QStringLiteral("本机");
        QString port = parameter(QStringLiteral("port"));
        if (port.isEmpty())
            port = ports.join(QLatin1Char(','));
        return port.isEmpty() ? host : host + QLatin1Char(':') + port;
    }
};

QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The URL itself is not repeated: it may carry a password.
[[noreturn]] void badUrl(const QString& why)
{
    throw DatabaseError(QStringLiteral("数据库服务器地址的写法不对：%1。\n地址的写法是 "
                                       "postgresql://用户名@服务器:端口/数据库名").arg(why));
}

// The URL form of libpq's connection strings: postgresql://[user[:password]@][host[:port]][/dbname][?k=v&…]
ServerAddress parse(const QString& url)
{
    static const QRegularExpression form(
        QStringLiteral("^postgres(?:ql)?://(?:([^@/?]*)@)?([^/?]*)(?:/([^?]*))?(?:\\?(.*))?$"));
    const QRegularExpressionMatch match = form.match(url.trimmed());
    if (!match.hasMatch())
        badUrl(QStringLiteral("应以 postgresql:// 开头"));
    ServerAddress address;
    const QString userInfo = match.captured(1);
    address.hasPassword = userInfo.contains(QLatin1Char(':'));
    address.user = decoded(userInfo.section(QLatin1Char(':'), 0, 0));
    if (!match.captured(2).isEmpty()) {
        // host, host:port, [v6 address]:port, each separated by commas.
        static const QRegularExpression hostPort(QStringLiteral("^(\\[[^\\]]*\\]|[^:\\[\\]]*)(?::(\\d*))?$"));
        for (const QString& hostEntry : match.captured(2).split(QLatin1Char(','))) {
            const QRegularExpressionMatch hp = hostPort.match(hostEntry);
            if (!hp.hasMatch())
                badUrl(QStringLiteral("服务器“%1”的写法不对").arg(hostEntry));
            QString host = decoded(hp.captured(1));
            // Only the URL needs the brackets, to tell the colons of a v6 address from the one
            // before the port: "[::1]" is stored as "::1".
            if (host.startsWith(QLatin1Char('[')))
                host = host.mid(1, host.size() - 2);
            address.hosts << host;
            address.ports << hp.captured(2);
        }
    }
    address.database = decoded(match.captured(3));
    for (const QString& item : match.captured(4).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = decoded(item.section(QLatin1Char('='), 0, 0));
        // Takes everything after the first equals sign, so "options=-c a=b" keeps "-c a=b" as its
        // value.
        const QString value = decoded(item.section(QLatin1Char('='), 1));
        static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
        // The key is later written into the option string without quotes, so only lowercase
        // letters and underscores may pass. An item without an equals sign is refused too.
        if (!keyword.match(key).hasMatch() || !item.contains(QLatin1Char('=')))
            badUrl(QStringLiteral("参数“%1”的写法不对").arg(item));
        // The driver splits its options at semicolons.
        if (value.contains(QLatin1Char(';')))
            badUrl(QStringLiteral("参数“%1”中不能有分号").arg(key));
        if (key == QLatin1String("password"))
            address.hasPassword = true;
        address.parameters.append({key, value});
    }
    return address;
}

// A value in libpq's keyword='value' form.
QString quoted(QString value)
{
    // Backslashes must be doubled before quotes are escaped; the other way round, the backslash
    // added for a quote would be doubled as well. The value a'b\c becomes 'a\'b\\c'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Builds the option string for the driver, with semicolons between the options. A default is added
// only where the URL leaves that parameter out or empty, so an administrator can override each of
// them in the URL.
QString connectOptions(const ServerAddress& address)
{
    QStringList options;
    QList<QPair<QString, QString>> parameters = address.parameters;
    // Ports travel as text here because there may be one per host. For "db1:5433,db2" the value is
    // "5433,", and libpq reads the empty item as its default port. When no host names a port,
    // nothing is added.
    if (address.parameter(QStringLiteral("port")).isEmpty() && !address.ports.join(QString()).isEmpty())
        parameters.prepend({QStringLiteral("port"), address.ports.join(QLatin1Char(','))});
    // A server that does not answer is reported after a while instead of hanging the program.
    if (address.parameter(QStringLiteral("connect_timeout")).isEmpty())
        parameters.append({QStringLiteral("connect_timeout"), QStringLiteral("10")});
    // A row or table another program holds is waited for as long as a locked data file (five
    // seconds), then reported, instead of freezing the window for as long as the other one holds it.
    if (address.parameter(QStringLiteral("options")).isEmpty())
        parameters.append({QStringLiteral("options"), QStringLiteral("-c lock_timeout=5000")});
    // The administrator sees which program on which computer holds a connection, and the
    // register's records take the computer from here: "taxi@host".
    if (address.parameter(QStringLiteral("application_name")).isEmpty() && !QCoreApplication::applicationName().isEmpty())
        parameters.append({QStringLiteral("application_name"),
                           QCoreApplication::applicationName() + QLatin1Char('@') + QSysInfo::machineHostName()});
    for (const auto& [key, value] : parameters)
        options << key + QLatin1Char('=') + quoted(value);
    return options.join(QLatin1Char(';'));
}

// Shared by failure(), which picks the message, and openServerAs, which picks the exception type,
// so a pattern added here changes both. The server's texts depend on its language setting, hence
// the English and Chinese forms.
bool loginRefused(const QString& serverText)
{
    static const QRegularExpression refused(
        QStringLiteral("authentication failed|no password supplied|role \"[^\"]*\" does not exist|pg_hba\\.conf|"
                       "permission denied for database|is not permitted to log in|认证失败|角色 \"[^\"]*\" 不存在|权限不够|不允许登录"));
    return refused.match(serverText).hasMatch();
}

// What went wrong, told from the text of libpq or the server, in English or Chinese.
QString failure(const ServerAddress& address, const QString& serverText)
{
    static const QRegularExpression noRootCertificate(QStringLiteral("root certificate file \"[^\"]*\" does not exist|"
                                                                     "could not read root certificate file"));
    static const QRegularExpression refusedCertificate(
        QStringLiteral("certificate verify failed|does not match host name|server certificate for|"
                       "SSL error|SSL SYSCALL error|SSL connection has been closed unexpectedly"));
    static const QRegularExpression noSsl(QStringLiteral("server does not support SSL"));
    // The tests run from specific to general and the first match decides the message, so the order
    // matters when a pattern is added.
    if (noRootCertificate.match(serverText).hasMatch())
        return QStringLiteral("找不到本单位的根证书，无法核验数据库服务器“%1”。请把根证书放在地址中 sslrootcert 所指的位置"
                              "（或 ~/.postgresql/root.crt），然后再试。")
            .arg(address.place());
    if (refusedCertificate.match(serverText).hasMatch())
        return QStringLiteral("数据库服务器“%1”的证书没有通过核验，连接已拒绝：证书不是本单位的根证书签发的，"
                              "或证书上的名字与地址中的服务器名不符。请确认 sslrootcert 指向本单位的根证书，"
                              "地址中的服务器名与证书上的一致；若服务器刚换了证书，请与管理员联系。")
            .arg(address.place());
    if (noSsl.match(serverText).hasMatch())
        return QStringLiteral("数据库服务器“%1”没有开启加密连接（ssl），而地址要求加密。请管理员开启服务器的 ssl，"
                              "或确认地址中的 sslmode。")
            .arg(address.place());
    static const QRegularExpression missingDatabase(
        QStringLiteral("database \"[^\"]*\" does not exist|数据库 \"[^\"]*\" 不存在"));
    if (missingDatabase.match(serverText).hasMatch())
        return QStringLiteral("数据库服务器“%1”上没有数据库“%2”。请确认地址中的数据库名，或请管理员先建好这个数据库。")
            .arg(address.place(), address.database);
    // The server's rules of who may connect from where leave this connection out: no password helps.
    static const QRegularExpression noRule(QStringLiteral("no pg_hba\\.conf entry for host \"([^\"]*)\", user \"([^\"]*)\", database \"([^\"]*)\""));
    // Must come before the loginRefused() test, whose pattern also matches pg_hba.conf and would
    // advise about the password. The pattern captures host, user and database in that order, while
    // the message wants the user first, hence captures 2, 1, 3.
    if (const QRegularExpressionMatch rule = noRule.match(serverText); rule.hasMatch())
        return QStringLiteral("数据库服务器“%1”的访问规则（pg_hba.conf）中没有一行允许用户“%2”从本机（%3）连接数据库“%4”，"
                              "连接被拒绝；这与密码无关。请管理员在服务器的 pg_hba.conf 中加上需要的一行（见 server.md），"
                              "重新载入服务器的设置后再试。")
            .arg(address.place(), rule.captured(2), rule.captured(1), rule.captured(3));
    if (loginRefused(serverText))
        return QStringLiteral("数据库服务器“%1”拒绝了%2的登录。请确认地址中的用户名，把密码写在 ~/.pgpass 文件中"
                              "（本程序不保存密码），或请管理员允许这个用户登录。")
            .arg(address.place(),
                 address.user.isEmpty() ? QStringLiteral("当前用户") : QStringLiteral("用户“%1”").arg(address.user));
    // Also covers an empty server text and any text that none of the patterns recognises.
    return QStringLiteral("无法连接数据库服务器“%1”。请确认服务器已开启、网络畅通、地址和端口正确，然后再试。")
        .arg(address.place());
}

} // namespace

// Looks at the prefix only; whether the rest is well formed is for parse to decide.
bool isServerUrl(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.trimmed().startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QSqlDatabase openServer(const QString& url, const QString& connectionName)
{
    QMutexLocker lock(&signInLock);
    // The sign-in is copied and the lock released before connecting. Opening can last until the
    // connect timeout, and other threads would otherwise wait on the lock all that time.
    const SignIn as = signIn();
    lock.unlock();
    return openServerAs(url, connectionName, as.login, as.password);
}

QSqlDatabase openServerAs(const QString& url, const QString& connectionName, const QString& login, const QString& password)
{
    ServerAddress address = parse(url);
    // Checked before a connection is registered, so this refusal leaves nothing to clean up.
    if (address.hasPassword)
        throw DatabaseError(QStringLiteral("数据库服务器地址中不能写密码：本程序不保存密码。请把密码写在 ~/.pgpass 文件"
                                           "（或环境变量 PGPASSFILE 所指的文件）中，并从地址中删去它。"));
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        throw DatabaseError(QStringLiteral("本机没有安装 PostgreSQL 数据库驱动，无法连接数据库服务器。"
                                           "请安装软件包 libqt6sql6-psql 后再试。"));
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connectionName);
    db.setHostName(address.hosts.join(QLatin1Char(',')));
    db.setDatabaseName(address.database);
    db.setConnectOptions(connectOptions(address));
    if (!login.isEmpty())
        address.user = login;
    db.setUserName(address.user);
    // With no login the password stays empty, which leaves libpq to search its password file.
    db.setPassword(login.isEmpty() ? QString() : password);
    if (!db.open()) {
        const QString serverText = db.lastError().databaseText().trimmed();
        // The error text is read first, since it goes away with the handle. The handle is then
        // emptied because removeDatabase() requires that no QSqlDatabase still refers to the
        // connection. After a failure the name is free again for another try.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        const QString message = failure(address, serverText);
        const QString text = serverText.isEmpty() ? message : message + QLatin1Char('\n') + serverText;
        static const QRegularExpression disabled(QStringLiteral("is not permitted to log in|不允许登录"));
        // Has to precede the general test: loginRefused() matches these texts too, and the caller
        // would then see disabled() as false.
        if (disabled.match(serverText).hasMatch())
            throw LoginRefused(text, true);
        if (loginRefused(serverText))
            throw LoginRefused(text, false);
        throw DatabaseError(text);
    }
    ServerLink::remember(db);
    return db;
}

bool isServer(const QSqlDatabase& db)
{
    return db.driverName() == kDriver;
}

// Affects connections opened from now on; those already handed out stay logged in as they were. An
// empty login also discards the password. The kept connection survives only if it was opened under
// the same login.
void signInAs(const QString& login, const QString& password)
{
    QMutexLocker lock(&signInLock);
    signIn() = {login, login.isEmpty() ? QString() : password};
    if (kept().login != login)
        dropKept(kept());
}

void keepOpen(const QSqlDatabase& db, const QString& url, const QString& login)
{
    QMutexLocker lock(&signInLock);
    // Keeping the same connection again just updates its record. Dropping it first would remove
    // the very connection being handed over.
    if (kept().connectionName != db.connectionName())
        dropKept(kept());
    kept() = {url.trimmed(), login, db.connectionName()};
}

QSqlDatabase takeKept(const QString& url)
{
    QMutexLocker lock(&signInLock);
    Kept& k = kept();
    // The URL is compared as trimmed text, so two spellings of the same server do not match. A
    // mismatch closes the kept connection instead of leaving it for a later call.
    if (k.connectionName.isEmpty() || k.url != url.trimmed() || k.login != signIn().login) {
        dropKept(k);
        return {};
    }
    // The false keeps Qt from reopening the connection if it is closed. The record is then cleared
    // without removeDatabase(), since the connection now belongs to the caller, and a second call
    // returns an invalid one.
    QSqlDatabase db = QSqlDatabase::database(k.connectionName, false);
    k = {};
    return db;
}

QString signedInLogin()
{
    QMutexLocker lock(&signInLock);
    return signIn().login;
}

ChildLogin::ChildLogin(const QString& url) : m_url(url)
{
    QMutexLocker lock(&signInLock);
    const SignIn as = signIn();
    lock.unlock();
    if (as.login.isEmpty())
        return;
    // libpq takes the last value of a parameter, so the login given here wins over the URL's user.
    m_url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("user=")
        + QString::fromLatin1(QUrl::toPercentEncoding(as.login));
    // Password files separate fields with colons and escape with backslashes. Backslashes go first
    // so that those added for colons are not doubled: "a:b" becomes "a\:b".
    const auto escaped = [](QString text) {
        return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(':'), QLatin1String("\\:"));
    };
    m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("taxi-pgpass-XXXXXX")));
    // A new temporary file is readable by its owner only, as libpq demands of a password file.
    if (!m_file->open()
        || m_file->write((QStringLiteral("*:*:*:") + escaped(as.login) + QLatin1Char(':') + escaped(as.password) + QLatin1Char('\n'))
                             .toUtf8())
            < 0
        || !m_file->flush())
        throw DatabaseError(QStringLiteral("无法写临时文件“%1”。").arg(QDir::toNativeSeparators(m_file->fileName())));
}

// Destroying the QTemporaryFile deletes the password file, so the object must outlive the program
// that reads it.
ChildLogin::~ChildLogin() = default;

QString ChildLogin::passwordFile() const
{
    return m_file ? m_file->fileName() : QString();
}

QString passwordDigest(const QSqlDatabase& db, const QString& login, const QString& password)
{
    const ServerLibrary::Calls& pq = ServerLibrary::calls();
    PGconn* connection = serverHandleOf(db);
    if (!connection)
        throw DatabaseError(QStringLiteral("没有与数据库服务器的连接，无法设置密码。"));
    // The digest is allocated by libpq and must be released with its own freemem, after the text
    // has been copied out. The null check comes first, as null means libpq reports the reason
    // through errorMessage.
    char* digest = pq.encryptPasswordConn(connection, password.toUtf8().constData(), login.toUtf8().constData(),
                                          "scram-sha-256");
    if (!digest)
        throw DatabaseError(QStringLiteral("无法生成密码摘要：%1").arg(QString::fromUtf8(pq.errorMessage(connection)).trimmed()));
    const QString out = QString::fromLatin1(digest);
    pq.freemem(digest);
    return out;
}

QString serverDatabase(const QString& url)
{
    const ServerAddress address = parse(url);
    const QString named = address.parameter(QStringLiteral("dbname"));
    return named.isEmpty() ? address.database : named;
}

QString withServerDatabase(const QString& url, const QString& database)
{
    static const QRegularExpression parts(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(?:/([^?]*))?(?:\\?(.*))?$"));
    const QRegularExpressionMatch match = parts.match(url.trimmed());
    if (!match.hasMatch())
        badUrl(QStringLiteral("应以 postgresql:// 开头"));
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(database));
    QStringList query = match.captured(3).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    bool named = false;
    for (QString& item : query) {
        // An existing dbname would override the path, so the new name goes there and the path is
        // left alone.
        if (decoded(item.section(QLatin1Char('='), 0, 0)) == QLatin1String("dbname")) {
            item = QStringLiteral("dbname=") + encoded;
            named = true;
        }
    }
    QString result = match.captured(1) + QLatin1Char('/') + (named ? match.captured(2) : encoded);
    if (!query.isEmpty())
        result += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return result;
}

bool sendsInClear(const QString& url)
{
    ServerAddress address;
    try {
        address = parse(url);
    } catch (const DatabaseError&) {
        return false;  // not a URL to warn about: it is refused with its own message
    }
    if (!address.parameter(QStringLiteral("sslmode")).isEmpty())
        return false;
    // A host parameter replaces the hosts of the address part. With neither, the list is empty and
    // the answer is false.
    QStringList hosts = address.parameter(QStringLiteral("host")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (hosts.isEmpty())
        hosts = address.hosts;
    static const QStringList thisMachine{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    for (const QString& host : hosts) {
        // One remote host is enough, since libpq may end up on any in the list: "localhost,db1"
        // gives true. A leading slash or @ marks a Unix socket.
        if (!host.isEmpty() && !host.startsWith(QLatin1Char('/')) && !host.startsWith(QLatin1Char('@'))
            && !thisMachine.contains(host.toLower()))
            return true;
    }
    return false;
}

} // namespace Sql
