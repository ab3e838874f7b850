#include "serverconnection.h"

#include "errors.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

namespace Sql {

namespace {

const QString kDriver = QStringLiteral("QPSQL");

// The parts of a URL, decoded, as libpq takes them.
struct ServerAddress {
    QString user;
    QStringList hosts;
    QStringList ports;
    QString database;
    QList<QPair<QString, QString>> parameters;
    bool hasPassword = false;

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
            if (host.startsWith(QLatin1Char('[')))
                host = host.mid(1, host.size() - 2);
            address.hosts << host;
            address.ports << hp.captured(2);
        }
    }
    address.database = decoded(match.captured(3));
    for (const QString& item : match.captured(4).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString key = decoded(item.section(QLatin1Char('='), 0, 0));
        const QString value = decoded(item.section(QLatin1Char('='), 1));
        static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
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
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString connectOptions(const ServerAddress& address)
{
    QStringList options;
    QList<QPair<QString, QString>> parameters = address.parameters;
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

// What went wrong, told from the text of libpq or the server, in English or Chinese.
QString failure(const ServerAddress& address, const QString& serverText)
{
    static const QRegularExpression missingDatabase(
        QStringLiteral("database \"[^\"]*\" does not exist|数据库 \"[^\"]*\" 不存在"));
    static const QRegularExpression loginRefused(
        QStringLiteral("authentication failed|no password supplied|role \"[^\"]*\" does not exist|pg_hba\\.conf|"
                       "permission denied for database|认证失败|角色 \"[^\"]*\" 不存在|权限不够"));
    if (missingDatabase.match(serverText).hasMatch())
        return QStringLiteral("数据库服务器“%1”上没有数据库“%2”。请确认地址中的数据库名，或请管理员先建好这个数据库。")
            .arg(address.place(), address.database);
    if (loginRefused.match(serverText).hasMatch())
        return QStringLiteral("数据库服务器“%1”拒绝了%2的登录。请确认地址中的用户名，把密码写在 ~/.pgpass 文件中"
                              "（本程序不保存密码），或请管理员允许这个用户登录。")
            .arg(address.place(),
                 address.user.isEmpty() ? QStringLiteral("当前用户") : QStringLiteral("用户“%1”").arg(address.user));
    return QStringLiteral("无法连接数据库服务器“%1”。请确认服务器已开启、网络畅通、地址和端口正确，然后再试。")
        .arg(address.place());
}

} // namespace

bool isServerUrl(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.trimmed().startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QSqlDatabase openServer(const QString& url, const QString& connectionName)
{
    const ServerAddress address = parse(url);
    if (address.hasPassword)
        throw DatabaseError(QStringLiteral("数据库服务器地址中不能写密码：本程序不保存密码。请把密码写在 ~/.pgpass 文件"
                                           "（或环境变量 PGPASSFILE 所指的文件）中，并从地址中删去它。"));
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        throw DatabaseError(QStringLiteral("本机没有安装 PostgreSQL 数据库驱动，无法连接数据库服务器。"
                                           "请安装软件包 libqt6sql6-psql 后再试。"));
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connectionName);
    db.setUserName(address.user);
    db.setHostName(address.hosts.join(QLatin1Char(',')));
    db.setDatabaseName(address.database);
    db.setConnectOptions(connectOptions(address));
    if (!db.open()) {
        const QString serverText = db.lastError().databaseText().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        const QString message = failure(address, serverText);
        throw DatabaseError(serverText.isEmpty() ? message : message + QLatin1Char('\n') + serverText);
    }
    return db;
}

bool isServer(const QSqlDatabase& db)
{
    return db.driverName() == kDriver;
}

} // namespace Sql
