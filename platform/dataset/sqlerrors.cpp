#include "sqlerrors.h"

#include "sqlitehandle.h"

#include <QDir>
#include <QRegularExpression>
#include <sqlite3.h>

namespace SqlErrors {

namespace {

QString shownName(const QString& file)
{
    return file.isEmpty() ? QStringLiteral("data.vhx") : QDir::toNativeSeparators(file);
}

QString missingTable(const QString& engineText)
{
    static const QRegularExpression pattern(QStringLiteral("^no such table: (?:main\\.)?(.+)$"));
    const QRegularExpressionMatch match = pattern.match(engineText.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString what(int code, const QString& engineText, const QString& file)
{
    const QString name = shownName(file);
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
    const QString table = missingTable(engineText);
    if (!table.isEmpty())
        return QStringLiteral("数据文件“%1”中没有表“%2”：它是一个空文件，或不是本程序的数据文件。"
                              "请确认选对了文件，或用备份恢复数据文件。").arg(name, table);
    return QStringLiteral("数据库操作失败。请记下下面的信息并联系技术支持。");
}

} // namespace

QString describe(int code, const QString& engineText, const QString& file)
{
    const QString message = what(code, engineText, file);
    return engineText.isEmpty() ? message : message + QLatin1Char('\n') + engineText;
}

DatabaseError fromError(const QSqlError& error, const QString& file)
{
    const QString engineText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return DatabaseError(describe(known ? code : SQLITE_ERROR, engineText, file));
}

DatabaseError fromError(const QSqlError& error, const QSqlDatabase& db)
{
    sqlite3* handle = Sql::handleOf(db);
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return fromError(error, file ? QString::fromUtf8(file) : QString());
}

} // namespace SqlErrors
