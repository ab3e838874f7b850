// SPDX-License-Identifier: GPL-2.0-or-later
#include "backupfolder.h"

#include "sqlitebackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#endif

namespace {

// Whether a process of this computer still runs; where that cannot be known, it is taken to run.
bool processRuns(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only asks whether the process exists. EPERM means it exists
    // under another user, so it still counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

} // namespace

BackupFolder::BackupFolder(const QString& file, const QString& folderName)
{
    const QFileInfo info(file);
    m_folder = info.absoluteDir().filePath(folderName);
    // Only what follows the last dot is the suffix: "fees.2005.db" gives the stem "fees.2005" and
    // the suffix "db".
    m_stem = info.completeBaseName();
    m_suffix = info.suffix();
}

QString BackupFolder::dailyCopy(const QDate& day) const
{
    return QDir(m_folder).filePath(QStringLiteral("%1-%2.%3").arg(m_stem, day.toString(Qt::ISODate), m_suffix));
}

QString BackupFolder::momentCopy(const QDateTime& moment) const
{
    // The time after the date keeps this name from matching the pattern in dailyCopies, so
    // keepNewest neither counts nor deletes it.
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.%3").arg(m_stem, moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), m_suffix));
}

QStringList BackupFolder::dailyCopies() const
{
    // Stem and suffix are escaped so that a dot or bracket in the file's name matches only itself.
    const QRegularExpression daily(QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})\\.%2$")
                                       .arg(QRegularExpression::escape(m_stem), QRegularExpression::escape(m_suffix)));
    std::vector<std::pair<QDate, QString>> dated;
    const QDir folder(m_folder);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = daily.match(name);
        // The pattern checks digits only, so 2005-02-30 passes it; such a day gives an invalid
        // date and the file is left out.
        const QDate day = match.hasMatch() ? QDate::fromString(match.captured(1), Qt::ISODate) : QDate();
        if (day.isValid())
            dated.emplace_back(day, folder.filePath(name));
    }
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList copies;
    for (const auto& copy : dated)
        copies << copy.second;
    return copies;
}

void BackupFolder::keepNewest(int count, const QDate& today) const
{
    int kept = 0;
    for (const QString& copy : dailyCopies()) {
        const QString date = QFileInfo(copy).completeBaseName().right(10);
        if (QDate::fromString(date, Qt::ISODate) > today)
            continue;
        // With count 2 and today 2005-03-10, copies of 03-12, 03-10, 03-09 and 03-08 arrive newest
        // first: 03-12 is skipped, the next two are kept and 03-08 is removed.
        if (++kept > count)
            QFile::remove(copy);
    }
}

void BackupFolder::removeLeftovers() const
{
    static const QRegularExpression ours(QStringLiteral("\\.([A-Za-z0-9_]+)-(\\d+)\\.part$"));
    const QString thisComputer = SqliteBackup::computerName();
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QDir folder(m_folder);
    for (const QFileInfo& part : folder.entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
        const QRegularExpressionMatch match = ours.match(part.fileName());
        // A process number means something only on the computer that gave it, so the name is
        // compared before processRuns is asked. Other parts are judged by age alone.
        const bool oursAndGone = match.hasMatch() && match.captured(1) == thisComputer && !processRuns(match.captured(2).toLongLong());
        if (oursAndGone || part.lastModified() < anHourAgo)
            QFile::remove(part.absoluteFilePath());
    }
}
