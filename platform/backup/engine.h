// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sqlitebackup.h"

#include <QString>
#include <memory>
#include <sqlite3.h>

// The engine's handles as owned objects, and its results in the office's words: shared by the
// copies, the restore and the reading of files from elsewhere.
namespace SqliteBackup::Engine {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Gives the job the connection to interrupt for as long as this lives.
class Attached {
public:
    Attached(Job* job, sqlite3* engine);
    ~Attached();
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    Job* m_job;
};

void throwIfStopped(const Job* job);

// What an engine result means, in Chinese, as a phrase without a full stop.
QString reason(int code);
[[noreturn]] void fail(const QString& what, const QString& path, int code);
bool isLock(int code);

// Opens the file with the program's guards on the connection (Sql::guardConnection); throws
// AppError "<what>“<path>”失败：…". Never creates a file unless `flags` say so.
Connection open(const QString& path, int flags, const QString& what);

} // namespace SqliteBackup::Engine
