#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// A folder of dated copies of one file: "<stem>-YYYY-MM-DD.<suffix>", one per day.
class BackupFolder {
public:
    // The folder `folderName` beside `file`, holding copies named after `file`.
    BackupFolder(const QString& file, const QString& folderName);

    QString path() const { return m_folder; }
    // The copy of the given day.
    QString dailyCopy(const QDate& day) const;
    // A copy named for this moment, for keeping a file aside before it is replaced.
    QString momentCopy(const QDateTime& moment) const;
    // Every dated copy in the folder, newest first.
    QStringList dailyCopies() const;
    // Deletes the oldest dated copies beyond `count`; other files are left alone.
    void keepNewest(int count) const;

private:
    QString m_folder;
    QString m_stem;
    QString m_suffix;
};
