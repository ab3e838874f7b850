// SPDX-License-Identifier: GPL-2.0-or-later
#include "fileidentity.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace FileIdentity {

// Compares canonical paths first, which settles links and "..", then on Unix the files themselves.
bool same(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (!first.exists() || !second.exists())
        return false;
    if (first.canonicalFilePath() == second.canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat one {};
    struct stat two {};
    // Hard links keep different canonical paths but share an inode. Inode numbers repeat between
    // file systems, so the device must match too.
    return ::stat(QFile::encodeName(a).constData(), &one) == 0 && ::stat(QFile::encodeName(b).constData(), &two) == 0
        && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
#else
    return false;
#endif
}

} // namespace FileIdentity
