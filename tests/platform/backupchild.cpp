// SPDX-License-Identifier: GPL-2.0-or-later
// A backup run slowly, page by page, in a process of its own, so a test can kill it half-way.
//   backupchild SOURCE TARGET
#include "sqlitebackup.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    SqliteBackup::Job job;
    job.onProgress = [](qint64 done, qint64 total) {
        std::printf("%lld/%lld\n", done, total);
        std::fflush(stdout);
        QThread::msleep(5);
    };
    SqliteBackup::copyFile(args[1], args[2], &job, 1);
    return 0;
}
