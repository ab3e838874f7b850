// SPDX-License-Identifier: GPL-2.0-or-later
#include "sqlerrors.h"

#include "serverconnection.h"
#include "serverlink.h"
#include "sqlitehandle.h"

#include <QDir>
#include <QRegularExpression>
#include <sqlite3.h>

namespace SqlErrors {

namespace {

// An empty path, as from a connection without a file, is shown under a fixed name so the message
// never has empty quotes.
QString shownName(const QString& file)
{
    return file.isEmpty() ? QStringLiteral("data.vhx") : QDir::toNativeSeparators(file);
}

// Takes the table's name out of SQLite's own wording: "no such table: main.fees" gives "fees".
// Another schema's prefix stays, and text of any other form gives an empty string.
QString missingTable(const QString& engineText)
{
    static const QRegularExpression pattern(QStringLiteral("^no such table: (?:main\\.)?(.+)$"));
    const QRegularExpressionMatch match = pattern.match(engineText.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString what(int code, const QString& engineText, const QString& file)
{
    const QString name = shownName(file);
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, SQLITE_BUSY. One case thus covers all variants of an error.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据文件“%1”正被另一个程序使用，暂时无法读写。请关闭正在使用它的其他程序"
                              "（例如另一个出租车管理或导入老版本数据的程序）后再试。").arg(name);
    case SQLITE_READONLY:
        return QStringLiteral("数据文件“%1”是只读的，无法保存修改。请让管理员给予您对该文件及其所在文件夹的"
                              "写入权限，然后再试。").arg(name);
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，数据文件“%1”无法保存。请删除不需要的文件，腾出磁盘空间后再试；"
                              "这次的修改没有保存。").arg(name);
    case SQLITE_NOTADB:
        return QStringLiteral("“%1”不是本程序的数据文件。请确认选对了文件；如果数据文件被别的文件覆盖了，"
                              "请用备份恢复。").arg(name);
    case SQLITE_CORRUPT:
        return QStringLiteral("数据文件“%1”已损坏。请用最近的备份恢复数据文件，或联系技术支持。").arg(name);
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据文件“%1”。请确认该文件存在，并且您有权读写它所在的文件夹。").arg(name);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有读写数据文件“%1”的权限。请让管理员给予权限后再试。").arg(name);
    case SQLITE_IOERR:
        return QStringLiteral("读写数据文件“%1”时出错（磁盘或网络故障）。请检查磁盘或网络连接后再试；"
                              "这次的修改没有保存。").arg(name);
    case SQLITE_TOOBIG:
        return QStringLiteral("要保存的内容太大，数据文件“%1”无法存下。请缩短内容后再试。").arg(name);
    default: break;
    }
    // SQLite reports a missing table with the general SQLITE_ERROR, so only the text tells it from
    // other failed statements.
    const QString table = missingTable(engineText);
    if (!table.isEmpty())
        return QStringLiteral("数据文件“%1”中没有表“%2”：它是一个空文件，或不是本程序的数据文件。"
                              "请确认选对了文件，或用备份恢复数据文件。").arg(name, table);
    return QStringLiteral("数据库操作失败。请记下下面的信息并联系技术支持。");
}

// Picks the clerk's message from the SQLSTATE and, for failures that may come without one, from
// phrases in the text. The first match wins, so the order of the tests matters. Phrases must be
// written in lower case, because the text is lowered before the search.
QString serverWhat(const QString& state, const QString& serverText, bool linkLost)
{
    const QString text = serverText.toLower();
    const auto says = [&](const char* words) { return text.contains(QLatin1String(words)); };
    if (state.startsWith(QLatin1String("28")) || says("password authentication failed") || says("no password supplied")
        || says("no pg_hba.conf entry") || says("peer authentication failed"))
        return QStringLiteral("数据库服务器拒绝了登录：用户名或密码不对，或没有登录的权限。请让管理员检查服务器的用户和"
                              "本机的密码文件（~/.pgpass）后再试。");
    if (state == QLatin1String("3D000") || (says("does not exist") && says("database")))
        return QStringLiteral("数据库服务器上没有这个数据库。请检查设置中的数据库地址，或让管理员先在服务器上建好数据库。");
    // Tested before linkLost: a connection that never opened also counts as lost, and would
    // otherwise be described as one that broke off during work.
    if (says("connection refused") || says("could not connect") || says("no such file or directory")
        || says("could not translate host name") || says("timeout expired"))
        return QStringLiteral("无法连接数据库服务器：服务器没有运行，或地址不对，或网络不通。请确认服务器已开机并运行数据库，"
                              "检查网络和设置中的数据库地址后再试。");
    // The prefix 57P covers a server shutting down, such as 57P01, but not 57014, a cancelled
    // statement. Once the link is lost, no test below is reached.
    if (linkLost || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
        || says("server closed the connection") || says("no connection to the server") || says("terminating connection"))
        return QStringLiteral("与数据库服务器的连接中断了，这次的操作没有完成，修改没有保存。请检查网络，等服务器恢复后"
                              "再做一次：程序会自动重新连接。");
    if (state == QLatin1String("23505"))
        return QStringLiteral("要保存的内容与已有的记录重复，没有保存。请检查后再试。");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("数据库服务器上的这些数据正被另一个程序使用（例如另一台电脑正在修改它们），暂时无法读写，"
                              "这次的操作没有完成，修改没有保存。请稍等片刻再试一次。");
    // A serialization failure or a deadlock: the server has given up the whole transaction, so the
    // work has to be repeated from its start.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("另一台电脑正在修改同样的数据，这次的修改没有保存。请稍等片刻再试一次。");
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘已满，修改没有保存。请让管理员在服务器上腾出磁盘空间后再试。");
    // The rest of class 53, such as 53300, too many connections. The full disk, 53100, shares the
    // prefix and so has to be tested first.
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("数据库服务器资源不足（内存或连接数），修改没有保存。请稍后再试，或让管理员检查服务器。");
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return QStringLiteral("数据库服务器只允许读取，或您没有修改数据的权限，修改没有保存。请让管理员给予写入权限后再试。");
    if (state == QLatin1String("42P01"))
        return QStringLiteral("数据库服务器上的数据库缺少本程序的表：它是一个空数据库，或不是本程序的数据库。"
                              "请检查设置中的数据库地址，或让管理员用 makedb 建好数据库。");
    return QStringLiteral("数据库操作失败。请记下下面的信息并联系技术支持。");
}

} // namespace

// Puts the server's own words on a new line under the clerk's message, for support. They are
// trimmed because libpq ends its messages with a line break.
QString describeServer(const QString& state, const QString& serverText, bool linkLost)
{
    const QString message = serverWhat(state, serverText, linkLost);
    const QString text = serverText.trimmed();
    return text.isEmpty() ? message : message + QLatin1Char('\n') + text;
}

QString describe(int code, const QString& engineText, const QString& file)
{
    const QString message = what(code, engineText, file);
    return engineText.isEmpty() ? message : message + QLatin1Char('\n') + engineText;
}

// Qt hands over the native code as text. When that is not a number, SQLITE_ERROR stands in, and
// what() then goes by the engine's text alone.
DatabaseError fromError(const QSqlError& error, const QString& file)
{
    const QString engineText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return DatabaseError(describe(known ? code : SQLITE_ERROR, engineText, file));
}

// Chooses the wording by the kind of connection. For a server the link is examined now, after the
// failure, so a break is recognised even when the error carries no SQLSTATE.
DatabaseError fromError(const QSqlError& error, const QSqlDatabase& db)
{
    if (Sql::isServer(db)) {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        return DatabaseError(describeServer(error.nativeErrorCode(), text, ServerLink::lost(db)));
    }
    sqlite3* handle = Sql::handleOf(db);
    // SQLite owns this name, so it is copied into a QString. A database in memory has an empty
    // one, which shownName() replaces.
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return fromError(error, file ? QString::fromUtf8(file) : QString());
}

} // namespace SqlErrors
