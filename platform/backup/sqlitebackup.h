#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Copies of a SQLite database file made with the engine's online backup, so a copy is always a
// consistent database even while the program keeps the file open.
namespace SqliteBackup {

// Called after each step with the pages copied so far and the pages in all.
using Progress = std::function<void(int done, int total)>;

// Copies the database at `source` to `target` on a connection of its own (usable from any
// thread). The copy is written as `target` + ".part" and renamed when complete: `target` is either
// the whole copy or untouched. Throws AppError with a Chinese text; `source` is only read.
void copyFile(const QString& source, const QString& target, const Progress& progress = {}, int pagesPerStep = 1024);

// Replaces the content of the open connection's database by that of the file `source`, in one
// write transaction of the engine: an interrupted restore leaves the old content. Throws AppError.
void restoreInto(const QSqlDatabase& db, const QString& source);

// Empty when the file at `path` is a SQLite database that passes the engine's integrity check;
// otherwise the reason, in Chinese.
QString integrityProblem(const QString& path);

// The file of the open connection's main database, as the engine names it.
QString fileOf(const QSqlDatabase& db);

} // namespace SqliteBackup
