// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverlibrary.h"

#include "errors.h"

#include <dlfcn.h>

namespace ServerLibrary {

namespace {

// libpq's ABI has kept this name since PostgreSQL 8.
constexpr const char* kLibrary = "libpq.so.5";

// The outcome of the single load attempt, kept for the life of the process. A failure is stored as
// text instead of thrown, so calls() can raise it again at every request.
struct Loaded {
    Calls calls{};
    QString error; // empty when every call was found
};

// Function is deduced from the field passed in, so the cast gives the pointer the type that
// libpq-fe.h declares. A miss leaves the field null, and only the first missing name is reported.
template <typename Function>
void find(void* library, const char* name, Function& into, QString& error)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (!into && error.isEmpty())
        error = QStringLiteral("数据库服务器的客户端库 %1 中没有函数 %2，它的版本可能太旧。请重新安装 libpq5。")
                    .arg(QLatin1String(kLibrary), QLatin1String(name));
}

Loaded load()
{
    Loaded out;
    // Never closed: the server driver holds the same library while a connection is open.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        out.error = QStringLiteral("无法载入数据库服务器的客户端库 %1，不能与数据库服务器交换数据。"
                                   "请安装 libpq5 后再试。\n%2")
                        .arg(QLatin1String(kLibrary), QString::fromLocal8Bit(dlerror()));
        return out;
    }
    Calls& c = out.calls;
    // A miss does not stop the lookups, so the table may hold null pointers; calls() throws before
    // handing out such a table.
    find(library, "PQstatus", c.status, out.error);
    find(library, "PQconsumeInput", c.consumeInput, out.error);
    find(library, "PQerrorMessage", c.errorMessage, out.error);
    find(library, "PQexec", c.exec, out.error);
    find(library, "PQresultStatus", c.resultStatus, out.error);
    find(library, "PQresultErrorMessage", c.resultErrorMessage, out.error);
    find(library, "PQclear", c.clear, out.error);
    find(library, "PQputCopyData", c.putCopyData, out.error);
    find(library, "PQputCopyEnd", c.putCopyEnd, out.error);
    find(library, "PQgetResult", c.getResult, out.error);
    find(library, "PQencryptPasswordConn", c.encryptPasswordConn, out.error);
    find(library, "PQfreemem", c.freemem, out.error);
    return out;
}

} // namespace

const Calls& calls()
{
    // Runs load() once, even with several threads arriving together. A failure is kept too: libpq
    // installed afterwards is found only when the program starts again.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty())
        throw DatabaseError(loaded.error);
    return loaded.calls;
}

} // namespace ServerLibrary
