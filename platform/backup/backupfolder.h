// SPDX-License-Identifier: GPL-2.0-or-later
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
    // Every dated copy in the folder, newest first by the date in its name.
    QStringList dailyCopies() const;
    // Deletes the oldest dated copies beyond the newest `count` up to `today`, which are counted
    // by the dates in their names. Copies dated after `today` (made while the clock was ahead, or
    // before it was set back) are kept and not counted, so today's copy is never deleted. Other
    // files are left alone.
    void keepNewest(int count, const QDate& today) const;
    // Deletes what copies broken off (a killed program, a computer switched off) left behind:
    // partly written files of this computer whose process is gone, and of any computer once
    // they have not changed for an hour. Partly written files of running copies are kept.
    void removeLeftovers() const;

private:
    QString m_folder;
    QString m_stem;
    QString m_suffix;
};
