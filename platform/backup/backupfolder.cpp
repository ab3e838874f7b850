#include "backupfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

BackupFolder::BackupFolder(const QString& file, const QString& folderName)
{
    const QFileInfo info(file);
    m_folder = info.absoluteDir().filePath(folderName);
    m_stem = info.completeBaseName();
    m_suffix = info.suffix();
}

QString BackupFolder::dailyCopy(const QDate& day) const
{
    return QDir(m_folder).filePath(QStringLiteral("%1-%2.%3").arg(m_stem, day.toString(Qt::ISODate), m_suffix));
}

QString BackupFolder::momentCopy(const QDateTime& moment) const
{
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.%3").arg(m_stem, moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), m_suffix));
}

QStringList BackupFolder::dailyCopies() const
{
    const QRegularExpression daily(QStringLiteral("^%1-\\d{4}-\\d{2}-\\d{2}\\.%2$")
                                       .arg(QRegularExpression::escape(m_stem), QRegularExpression::escape(m_suffix)));
    QStringList copies;
    const QDir folder(m_folder);
    // ISO dates sort by name in the order of the days.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (daily.match(name).hasMatch())
            copies << folder.filePath(name);
    return copies;
}

void BackupFolder::keepNewest(int count) const
{
    const QStringList copies = dailyCopies();
    for (int i = count; i < copies.size(); ++i)
        QFile::remove(copies[i]);
}
