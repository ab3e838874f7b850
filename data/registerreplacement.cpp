// SPDX-License-Identifier: GPL-2.0-or-later
#include "registerreplacement.h"

#include "backupfolder.h"
#include "errors.h"
#include "keptname.h"
#include "registeruse.h"
#include "serverconnection.h"
#include "sql.h"
#include "sqlitebackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace RegisterReplacement {

namespace {
// The name the office program gives its server sessions (its application name, followed by
// "@" and the computer's).
const QString kProgramSessions = QStringLiteral("taxi");
} // namespace

// On a server the program's own session is left out by its process id. Names must be "taxi" or
// begin with "taxi@", so a session called "taxi2" does not count.
bool openElsewhere(const QSqlDatabase& db, const RegisterUse* own)
{
    if (Sql::isServer(db))
        return Sql::scalar(db, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                                              " and pid <> pg_backend_pid() and (application_name = ? or application_name like ?)"),
                           {kProgramSessions, kProgramSessions + QStringLiteral("@%")})
                   .toLongLong()
               > 0;
    // Without a lock of its own to ask, the answer for a data file is no.
    return own && own->othersHold();
}

QString inUseText()
{
    return QStringLiteral("出租车管理程序正在使用这些数据（在这台或另一台电脑上）。\n请先关闭所有的出租车管理程序，再导入。");
}

QString copyPath(const QSqlDatabase& db)
{
    // The empty path stands for "server" from here on: keepCopy(), copyLine() and keptLine() go by
    // it and do not ask the database again.
    if (Sql::isServer(db))
        return {};
    return KeptName::firstFree(BackupFolder(SqliteBackup::fileOf(db), QStringLiteral("备份")).momentCopy(QDateTime::currentDateTime()));
}

// Show the returned name afterwards, not `path`, as the two can differ.
QString keepCopy(const QSqlDatabase& db, const QString& path, const std::function<void(int, int)>& progress)
{
    if (path.isEmpty())
        return {};
    const QString file = SqliteBackup::fileOf(db);
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AppError(QStringLiteral("无法建立备份文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    SqliteBackup::Job job;
    // The callback is set only when there is one, since calling an empty std::function throws.
    // Holding `progress` by reference is enough because the job ends with this call.
    if (progress)
        job.onProgress = [&progress](qint64 done, qint64 total) { progress(int(done), int(total)); };
    return SqliteBackup::keepCopy(file, path, &job);
}

// Says what is about to happen, so it takes the planned path from copyPath().
QString copyLine(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("数据库服务器上的现有数据不另存副本，请确认服务器已有备份。");
    return QStringLiteral("现有数据先另存为“%1”。").arg(QDir::toNativeSeparators(path));
}

// Says what was done, so it takes the name that keepCopy() returned.
QString keptLine(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QStringLiteral("原来的数据已另存为“%1”。").arg(QDir::toNativeSeparators(path));
}

} // namespace RegisterReplacement
