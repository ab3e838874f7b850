// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine.h"

#include "sql.h"

#include <QFile>

namespace SqliteBackup::Engine {

Attached::Attached(Job* job, sqlite3* engine) : m_job(job)
{
    if (m_job)
        m_job->attach(engine);
}

Attached::~Attached()
{
    // The job must let go of the connection before it closes, so an Attached has to be destroyed
    // before the Connection it was given. Without a job both ends do nothing.
    if (m_job)
        m_job->detach();
}

void throwIfStopped(const Job* job)
{
    if (job && job->stopped())
        throw Cancelled();
}

// The engine's texts are English: the office reads what went wrong in its own words.
QString reason(int code)
{
    // The low byte is the primary code, so extended codes share its phrase: 266 (a failed read) &
    // 0xff is 10, SQLITE_IOERR.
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
        return QStringLiteral("文件正被另一个程序使用（例如另一个出租车管理或导入老版本数据），请关闭那个程序后再试");
    case SQLITE_IOERR:
        return QStringLiteral("读写出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_TOOBIG:
        return QStringLiteral("文件中有超长的数据");
    case SQLITE_INTERRUPT:
        return QStringLiteral("读取超过 %1 秒，已停止").arg(foreignReadMs / 1000);
    default:
        // The whole code is shown, not just its low byte, so the extended detail survives.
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
    // SQLite usually hands back a handle even when opening fails; owning it before the check lets
    // the throw in fail close it.
    Connection db(raw);
    if (rc != SQLITE_OK)
        fail(what, path, rc);
    Sql::guardConnection(raw);
    return db;
}

bool isLock(int code)
{
    // Extended codes count too: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace SqliteBackup::Engine
