#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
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

struct Observer {
    // A table's copy begins; `rows` is how many the old file holds.
    std::function<void(const QString& table, qint64 rows)> tableStarted;
    std::function<void(qint64 rowsCopied)> rowsCopied;
    // Every row is in; the indexes are being built. Called again now and then while that lasts.
    std::function<void()> indexing;
};

// Empties 车辆 and 买费 of the new file and copies the old file's tables into it, all in one
// transaction: on any error nothing of the new file has changed, and the error is thrown.
// 历任车主 is left alone.
void copy(OldFile& old, const QSqlDatabase& target, const Observer& observer = {});

enum class Result { Done, OldFileMissing, OldFileUnreadable, SameFile, NewFileMissing };

// The whole import between two installation folders: opens the old file read-only and the new
// one, copies, and closes both whatever happens, so a later attempt starts afresh. An old file
// that is missing or cannot be read, a new file that is missing, and one file named twice are
// reported as a result; a new file that cannot be opened for writing (read-only, locked, not a
// data file) and an error while copying are thrown.
Result run(const QString& oldFolder, const QString& newFolder, const Observer& observer = {});

} // namespace Upgrade
