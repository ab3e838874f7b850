#include "sqlitebackup.h"

#include "errors.h"

#include <QFile>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>
#include <filesystem>
#include <memory>
#include <sqlite3.h>

namespace SqliteBackup {

namespace {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// The engine's texts are English: the office reads what went wrong in its own words.
QString reason(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("不是数据库文件");
    case SQLITE_CORRUPT:
        return QStringLiteral("文件已损坏");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有写入权限");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被使用");
    case SQLITE_IOERR:
        return QStringLiteral("读写出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("数据库错误 %1").arg(code);
    }
}

[[noreturn]] void fail(const QString& what, const QString& path, int code)
{
    throw AppError(QStringLiteral("%1“%2”失败：%3。").arg(what, path, reason(code)));
}

Connection open(const QString& path, int flags, const QString& what)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        fail(what, path, rc);
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("数据连接不是 SQLite 连接。"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Runs a prepared backup to its end; returns the engine's result (SQLITE_DONE when complete).
int runBackup(sqlite3_backup* backup, const Progress& progress, int pagesPerStep)
{
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
        // The program writes through its own connection now and then: wait and go on.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    }
    const int finished = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? finished : rc;
}

} // namespace

void copyFile(const QString& source, const QString& target, const Progress& progress, int pagesPerStep)
{
    const QString what = QStringLiteral("备份到");
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Connection from = open(source, SQLITE_OPEN_READONLY, QStringLiteral("读取"));
        Connection to = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            fail(what, target, sqlite3_errcode(to.get()));
        const int rc = runBackup(backup, progress, pagesPerStep);
        if (rc != SQLITE_OK) {
            to.reset();
            QFile::remove(partial);
            fail(what, target, rc);
        }
    }
    std::error_code error;
    // A rename within one folder replaces the target in one step: never a half-written copy.
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(partial);
        throw AppError(QStringLiteral("备份到“%1”失败：%2。").arg(target, QString::fromLocal8Bit(error.message().c_str())));
    }
}

void restoreInto(const QSqlDatabase& db, const QString& source)
{
    Connection from = open(source, SQLITE_OPEN_READONLY, QStringLiteral("读取"));
    sqlite3* to = handleOf(db);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from.get(), "main");
    if (!backup)
        fail(QStringLiteral("恢复"), source, sqlite3_errcode(to));
    const int rc = runBackup(backup, {}, -1);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("恢复"), source, rc);
}

QString integrityProblem(const QString& path)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        return reason(rc);
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(raw, "PRAGMA integrity_check(1)", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return reason(rc);
    rc = sqlite3_step(statement);
    QString problem;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (qstrcmp(text, "ok") != 0)
            problem = reason(SQLITE_CORRUPT);
    } else {
        problem = reason(rc);
    }
    sqlite3_finalize(statement);
    return problem;
}

QString fileOf(const QSqlDatabase& db)
{
    const char* name = sqlite3_db_filename(handleOf(db), "main");
    return name ? QFile::decodeName(name) : QString();
}

} // namespace SqliteBackup
