// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "backupfolder.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace SqliteBackup {
class Job;
}

class TData1;
class QWidget;

// Copies of data.vhx in the folder 备份 beside it: one a day after the login (the newest 30 by
// date kept), on demand to a chosen file, and restoring from one. The day's copy is checked before
// it takes its name, in the background: a damaged file is reported with the newest good copy,
// offered for restoring. A file restored from is read into a file of the program's own layout
// first, so nothing but its rows arrives.
// With the register on a database server the copies are pg_dump's archives (data-YYYY-MM-DD.dump
// in the office folder's 备份): the day's copy is made by the office's backup computer only, and a
// restore reads the archive into a new database on the server first (ServerRestore).
class DataBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int keptCopies = 30;

    DataBackup(TData1& data, QWidget* window);
    ~DataBackup() override;

    QString dataFile() const { return m_dataFile; }
    BackupFolder folder() const { return BackupFolder(m_copiesOf, QStringLiteral("备份")); }

    // After the login: the day's copy, when it is missing, checked before it takes its name.
    void afterLogin();
    // Copies the data to `path`, with progress and 取消 when it takes longer; false when
    // cancelled (`path` untouched). Throws AppError.
    bool backupTo(const QString& path);
    // Switches to the rows of the file at `path`, read into a file of the program's own layout,
    // after keeping the current file aside. False (nothing changed) when the file is unfit or the
    // same file as the data, or the user declines, cancels or the restore fails.
    bool restoreFrom(const QString& path, bool ask = true);

    // The menu commands "备份数据…" and "恢复数据…": ask for the file, then as above.
    void chooseAndBackup();
    void chooseAndRestore();

    // The datasets have been read again from the restored file.
    std::function<void()> onRestored;

signals:
    // The day's copy ended; an empty text when it succeeded or was not needed.
    void dailyFinished(const QString& error);
    // The check of the day's copy ended; an empty text when the file is sound.
    void startCheckFinished(const QString& problem);

private:
    struct Daily;
    void dailyFinishedOnGui(const Daily& outcome);
    // Stops the day's copy and its check at once; never waits for long.
    void stopBackground();
    void reopenAfter(const std::function<void()>& change);
    // True when no other program holds the data file's write lock, or when the clerk chose to wait
    // until it let go; false when the clerk stopped the restore.
    bool writeLockFree();
    void dailyServerCopy();
    bool restoreServerFrom(const QString& path, bool ask);
    bool onServer() const { return !m_serverUrl.isEmpty(); }

    TData1& m_data;
    QWidget* m_window;
    QString m_dataFile;
    QString m_serverUrl;  // the register's server, or empty for data.vhx
    QString m_copiesOf;   // the file whose dated copies the folder 备份 holds
    QThread* m_background = nullptr;  // the day's copy and its check
    std::shared_ptr<SqliteBackup::Job> m_backgroundJob;
    bool m_busy = false;
};
