// SPDX-License-Identifier: GPL-2.0-or-later
#include "sqlitebackup.h"

#include "engine.h"
#include "keptname.h"
#include "sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <filesystem>

namespace SqliteBackup {

using namespace Engine;

void Job::stop()
{
    m_stopped = true;
    const std::lock_guard lock(m_engineLock);
    if (m_engine)
        sqlite3_interrupt(m_engine);
}

void Job::report(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
    if (onProgress)
        onProgress(done, total);
}

void Job::attach(sqlite3* engine)
{
    const std::lock_guard lock(m_engineLock);
    m_engine = engine;
}

void Job::detach()
{
    const std::lock_guard lock(m_engineLock);
    m_engine = nullptr;
}

namespace {

// Runs a prepared backup to its end and finishes it; the engine's result (SQLITE_OK when
// complete). Stopped before the end, the destination's transaction is rolled back and Cancelled
// thrown.
int runBackup(sqlite3_backup* backup, Job* job, int pagesPerStep)
{
    qint64 lockWaited = 0;
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (job && job->stopped())
            break;
        QElapsedTimer step;
        step.start();
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (job) {
            const int total = sqlite3_backup_pagecount(backup);
            job->report(total - sqlite3_backup_remaining(backup), total);
        }
        // The program writes through its own connection now and then: wait and go on. Another
        // program that keeps its lock gets the message instead of a wait without end.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            lockWaited += step.elapsed() + 20;
            if (lockWaited >= lockWaitMs)
                break;
            QThread::msleep(20);
        }
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throwIfStopped(job);
    return rc == SQLITE_DONE ? finished : rc;
}

} // namespace

QString computerName()
{
    QString host = QSysInfo::machineHostName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    host.replace(unsafe, QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("pc") : host;
}

QString partName(const QString& target)
{
    return QStringLiteral("%1.%2-%3.part").arg(target, computerName()).arg(QCoreApplication::applicationPid());
}

namespace {

// Writes the copy of `source` under `partial`, whole, or throws.
void copyToPart(const QString& source, const QString& partial, const QString& target, Job* job, int pagesPerStep)
{
    const QString what = QStringLiteral("备份到");
    QFile::remove(partial);
    Connection from = open(source, SQLITE_OPEN_READONLY, QStringLiteral("读取"));
    Connection to = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        fail(what, target, sqlite3_errcode(to.get()));
    const int rc = runBackup(backup, job, pagesPerStep);
    if (isLock(rc))
        fail(QStringLiteral("读取"), source, rc);
    if (rc != SQLITE_OK)
        fail(what, target, rc);
}

struct RemovePart {
    QString path;
    ~RemovePart() { QFile::remove(path); }
};

} // namespace

void copyFile(const QString& source, const QString& target, Job* job, int pagesPerStep,
              const std::function<void(const QString& part)>& beforeRename)
{
    const QString partial = partName(target);
    const RemovePart remove{partial};
    copyToPart(source, partial, target, job, pagesPerStep);
    if (beforeRename)
        beforeRename(partial);
    throwIfStopped(job);
    std::error_code error;
    // A rename within one folder replaces the target in one step: never a half-written copy.
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw AppError(QStringLiteral("备份到“%1”失败：%2。").arg(target, QString::fromLocal8Bit(error.message().c_str())));
}

QString keepCopy(const QString& source, const QString& wanted, Job* job)
{
    const QString partial = partName(wanted);
    const RemovePart remove{partial};
    copyToPart(source, partial, wanted, job, 1024);
    throwIfStopped(job);
    return KeptName::take(partial, wanted);
}

void restoreFile(const QString& source, const QString& target, Job* job)
{
    const QString what = QStringLiteral("恢复到");
    Connection from = open(source, SQLITE_OPEN_READONLY, QStringLiteral("读取"));
    Connection to = open(target, SQLITE_OPEN_READWRITE, what);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        fail(what, target, sqlite3_errcode(to.get()));
    // A megabyte a step: 取消 takes effect at once, and the steps cost nothing more.
    const int rc = runBackup(backup, job, 256);
    if (rc != SQLITE_OK)
        fail(what, target, rc);
}

bool writeLockHeld(const QString& path, int waitMs)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const Connection db(raw);
    if (opened != SQLITE_OK)
        return false;
    Sql::guardConnection(raw);
    sqlite3_busy_timeout(raw, waitMs);
    // Taking the write lock for a moment, and giving it back at once, changes nothing.
    const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return isLock(rc);
}

QString integrityProblem(const QString& path, Job* job)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        return reason(rc);
    Sql::guardConnection(raw);
    // A small cache: the check reads every page once, keeping them gains nothing.
    sqlite3_exec(raw, "PRAGMA cache_size = -2048", nullptr, nullptr, nullptr);
    const Attached attached(job, raw);
    throwIfStopped(job);
    if (job)
        job->report(0, 0);
    sqlite3_stmt* raw_statement = nullptr;
    // The quick check reads every page and the structure of every tree, in one pass; the full
    // check would also look up every row in every index, at many times the cost.
    rc = sqlite3_prepare_v2(raw, "PRAGMA quick_check(1)", -1, &raw_statement, nullptr);
    Statement statement(raw_statement);
    if (rc != SQLITE_OK) {
        throwIfStopped(job);
        return reason(rc);
    }
    rc = sqlite3_step(raw_statement);
    throwIfStopped(job);
    if (rc != SQLITE_ROW)
        return reason(rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw_statement, 0));
    return qstrcmp(text, "ok") == 0 ? QString() : reason(SQLITE_CORRUPT);
}

QString fileOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("数据连接不是 SQLite 连接。"));
    const char* name = sqlite3_db_filename(*static_cast<sqlite3* const*>(handle.constData()), "main");
    return name ? QFile::decodeName(name) : QString();
}

} // namespace SqliteBackup
