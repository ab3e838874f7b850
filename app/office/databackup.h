#pragma once

#include "backupfolder.h"

#include <QObject>
#include <QThread>
#include <functional>

class TData1;
class QWidget;

// Copies of data.vhx in the folder 备份 beside it: one a day after the login (the newest 30
// kept), on demand to a chosen file, and restoring from one. At start an integrity check runs in
// the background; a damaged file is reported with the newest good copy, offered for restoring.
class DataBackup : public QObject {
    Q_OBJECT
public:
    static constexpr int keptCopies = 30;

    DataBackup(TData1& data, QWidget* window);
    ~DataBackup() override;

    QString dataFile() const { return m_dataFile; }
    BackupFolder folder() const { return BackupFolder(m_dataFile, QStringLiteral("备份")); }

    // After the login: the integrity check, then, with a sound file, the day's copy if missing.
    void afterLogin();
    // Copies the data to `path`, the window staying responsive; throws AppError.
    void backupTo(const QString& path);
    // Switches to the copy at `path` after checking it and keeping the current file aside. False
    // (nothing changed) when the copy is unfit, the user declines or the restore fails.
    bool restoreFrom(const QString& path, bool ask = true);

    // The menu commands "备份数据…" and "恢复数据…": ask for the file, then as above.
    void chooseAndBackup();
    void chooseAndRestore();

    // The datasets have been read again from the restored file.
    std::function<void()> onRestored;

signals:
    // The day's copy ended; an empty text when it succeeded or was not needed.
    void dailyFinished(const QString& error);
    // The integrity check at start ended; an empty text when the file is sound.
    void startCheckFinished(const QString& problem);

private:
    void startDaily();
    void startCheckFinishedOnGui(const QString& problem, const QString& goodCopy);
    // Runs `work` in a worker thread and waits for it with the event loop turning; the text of
    // what it threw, or empty.
    QString runInWorker(const std::function<void()>& work);
    void reopenAfter(const std::function<void()>& change);

    TData1& m_data;
    QWidget* m_window;
    QString m_dataFile;
    QThread* m_background = nullptr;  // the start check, then the day's copy
    bool m_busy = false;
};
