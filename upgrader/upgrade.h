// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <chrono>
#include <functional>

class OldFile;

// Brings an old installation's records into a new installation's data file.
namespace Upgrade {

// data.vhx inside a folder typed by the user, used as typed: a trailing separator is harmless,
// and a backslash separates folders as a slash does.
QString dataFileIn(const QString& folder);

// One table's part of the import, in the order the import runs them.
struct Step {
    QString table;
    bool emptyFirst = false; // the new file's rows are deleted before the copy
    QStringList fields;      // copied by name; none: every column, by position
};
const QVector<Step>& plan();

// How many vehicles and fees a register holds: what the import replaces, by what.
struct Counts {
    qint64 vehicles = 0;
    qint64 fees = 0;
};

// The longest an import may take before it is stopped and undone: an old file that keeps the
// engine busy for longer is not an earlier version's register.
inline constexpr std::chrono::milliseconds kTimeLimit = std::chrono::minutes(10);

struct Observer {
    // A table's copy begins; `rows` is how many the old file holds.
    std::function<void(const QString& table, qint64 rows)> tableStarted;
    std::function<void(qint64 rowsCopied)> rowsCopied;
    // Every row is in; the indexes are being built. Called again now and then while that lasts.
    std::function<void()> indexing;
    // Asked once both files are found, checked and counted, before anything is written: the old
    // register, the new one, and where the new file will be kept first (empty on a server).
    // False leaves both as they are. Unset: the import goes on.
    std::function<bool(const Counts& old, const Counts& present, const QString& keptCopy)> confirm;
    // Asked a few times a second while the copy runs; false stops it and undoes it whole.
    std::function<bool()> keepGoing;
    std::chrono::milliseconds timeLimit = kTimeLimit;
};

// Thrown by copy() when the user stopped the import or its time ran out; nothing was written.
struct Stopped {
    bool timedOut = false;
};

// Thrown when the old file is not an earlier version's register (tables missing, or views and
// virtual tables in their place): its text names the file and what is wrong with it.
class NotOldRegister : public AppError {
public:
    using AppError::AppError;
};

// Empties 车辆 and 买费 of the new file and copies the old file's tables into it, all in one
// transaction: on any error nothing of the new file has changed, and the error is thrown.
// 历任车主 is left alone. Throws Stopped when `observer` stops it or its time runs out. Returns
// the new register's counts.
Counts copy(OldFile& old, const QSqlDatabase& target, const Observer& observer = {});

enum class Result { Done, OldFileMissing, OldFileUnreadable, SameFile, NewFileMissing, InUse, Declined, Cancelled, TimedOut };

// What a finished import did: the counts of the new register before and after, and where the
// new file was kept before it changed (empty on a server).
struct Summary {
    Counts before;
    Counts after;
    QString keptCopy;
};

// The whole import between two installation folders: opens the old file read-only and the new
// one, checks that the old file is an earlier version's register (NotOldRegister) and that no
// running program has the new one open (InUse), asks `observer.confirm`, keeps a copy of the
// new file in 备份/ beside it, copies, and closes both whatever happens, so a later attempt starts
// afresh. An old file that is missing or cannot be read, a new file that is missing, one file
// named twice, a No, a cancel and the time running out are reported as a result; a new file
// that cannot be opened for writing (read-only, locked, not a data file) and an error while
// copying are thrown.
Result run(const QString& oldFolder, const QString& newFolder, const Observer& observer = {}, Summary* summary = nullptr);

} // namespace Upgrade
