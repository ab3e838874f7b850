// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

struct sqlite3;

// Copies of a SQLite database file made with the engine's online backup, so a copy is always a
// consistent database even while the program keeps the file open; and the rows of a file from
// elsewhere read into a file of the program's own layout.
namespace SqliteBackup {

// Long work seen from outside, shared between the thread doing it and the one watching: how far
// it got, and a way to stop it at once from any thread, even within one long statement of the
// engine. Stopped work throws Cancelled, leaving every file as it was.
class Job {
public:
    void stop();
    bool stopped() const { return m_stopped.load(); }
    qint64 done() const { return m_done.load(); }
    // 0 while the amount is not known.
    qint64 total() const { return m_total.load(); }

    // For the work: records how far it got, and calls `onProgress` (in the working thread).
    void report(qint64 done, qint64 total);
    std::function<void(qint64 done, qint64 total)> onProgress;
    // For the work: the engine connection that stop() interrupts, until it is closed.
    void attach(sqlite3* engine);
    void detach();

private:
    std::atomic<bool> m_stopped{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::mutex m_engineLock;
    sqlite3* m_engine = nullptr;
};

// The work was stopped through its Job; nothing was changed. Needs no further message.
class Cancelled : public SilentStop {};

// How long a copy or a restore waits in all for other programs' locks before it gives up.
constexpr int lockWaitMs = 20000;
// How long reading a file from elsewhere may take before it is given up.
constexpr int foreignReadMs = 120000;

// The name under which `target` is written until it is complete: it carries the computer and the
// process, so two computers copying into one shared folder never write the same file.
QString partName(const QString& target);
// This computer's name as part names carry it: letters, digits and "_" only.
QString computerName();

// Copies the database at `source` to `target` on connections of its own (usable from any
// thread). The copy is written under partName(target) and renamed when complete: `target` is
// either the whole copy or untouched. `beforeRename`, when given, sees the complete copy first
// and may refuse it by throwing. Throws AppError with a Chinese text; `source` is only read.
void copyFile(const QString& source, const QString& target, Job* job = nullptr, int pagesPerStep = 1024,
              const std::function<void(const QString& part)>& beforeRename = {});

// Copies the database at `source` as copyFile() does, for a copy kept aside: it never replaces a
// file, and takes KeptName::firstFree(`wanted`) when the copy is complete. Returns the name taken.
QString keepCopy(const QString& source, const QString& wanted, Job* job = nullptr);

// Replaces the content of the database file `target` by that of `source`, through a connection
// of its own and in one write transaction of the engine: stopped, refused or locked by another
// program beyond lockWaitMs, the restore leaves the old content. Throws AppError.
void restoreFile(const QString& source, const QString& target, Job* job = nullptr);

// Whether another connection (another program) holds the write lock of the database file `path`
// and keeps it for `waitMs`: what a restore waits for. False when the lock is free, and when the
// file cannot be opened at all (the restore then says why).
bool writeLockHeld(const QString& path, int waitMs);

// Empty when the file at `path` is a SQLite database whose pages pass the engine's quick check;
// otherwise the reason, in Chinese. Reads on a connection of its own with a small page cache, so
// a large file costs time, not memory.
QString integrityProblem(const QString& path, Job* job = nullptr);

// What reading a file into a layout left out: "table.column" of columns the file has and the
// layout has not.
struct TableCopy {
    QStringList leftOut;
    QHash<QString, qint64> rows; // per table of the layout, as read into the target
};

// Reads the file `foreign`, which may come from anywhere, into the new file `target` made from
// the statements `layout` (CREATE TABLE and CREATE INDEX): only the rows of the layout's tables
// and the values of its columns arrive, never the file's own triggers, views, constraints or
// extra columns. The file is opened read-only and defensively, its reading bounded in time
// (foreignReadMs) and memory. A table of the layout that is missing, a view or a virtual table,
// or a column of the layout that is missing, refuses the file: AppError naming them, `target`
// not made. What is wrong with `foreign` comes as a phrase without a full stop (for the
// caller's sentence), trouble making `target` as a sentence naming it. With an empty `target`
// the file is only checked, its pages included. Rows keep their rowid. Tables named in `mayLack`
// (added to the layout later than some files were made) may be missing: they stay empty.
TableCopy copyTables(const QString& foreign, const QString& target, const QStringList& layout,
                     Job* job = nullptr, const QStringList& mayLack = {});

// The file of the open connection's main database, as the engine names it.
QString fileOf(const QSqlDatabase& db);

} // namespace SqliteBackup
