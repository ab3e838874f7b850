// SPDX-License-Identifier: GPL-2.0-or-later
#include "keptname.h"

#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace KeptName {

namespace {

// The n-th name for `wanted`: itself first, then with "-n" before its suffix.
QString numbered(const QString& wanted, int n)
{
    if (n == 1)
        return wanted;
    const QFileInfo info(wanted);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? QStringLiteral("%1-%2").arg(info.completeBaseName()).arg(n)
                                          : QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(suffix);
    return info.dir().filePath(name);
}

constexpr int kMostTries = 1000;

enum class Renamed { Done, Taken, Failed };

// Renames `from` to `to` unless a file has that name, in one step of the file system.
Renamed renameWithoutReplacing(const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef Q_OS_LINUX
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Renamed::Done;
    if (errno == EEXIST)
        return Renamed::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Renamed::Failed;
#endif
    // A file system without that kind of rename: a second link fails as well when the name is
    // taken, and only then does the part lose its own name.
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? Renamed::Taken : Renamed::Failed;
    ::unlink(source.constData());
    return Renamed::Done;
#else
    // Elsewhere a rename of Qt's never replaces a file.
    if (QFile::rename(from, to))
        return Renamed::Done;
    return QFileInfo::exists(to) ? Renamed::Taken : Renamed::Failed;
#endif
}

} // namespace

QString firstFree(const QString& wanted)
{
    for (int n = 1; n < kMostTries; ++n) {
        const QString name = numbered(wanted, n);
        if (!QFileInfo::exists(name))
            return name;
    }
    return numbered(wanted, kMostTries);
}

QString take(const QString& part, const QString& wanted)
{
    for (int n = 1; n <= kMostTries; ++n) {
        const QString name = numbered(wanted, n);
        switch (renameWithoutReplacing(part, name)) {
        case Renamed::Done:
            return name;
        case Renamed::Taken:
            continue;
        case Renamed::Failed:
            throw AppError(QStringLiteral("无法把副本改名为“%1”：%2。")
                               .arg(QDir::toNativeSeparators(name), QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    throw AppError(QStringLiteral("“%1”旁边已有太多同名的副本，请清理备份文件夹后再试。").arg(QDir::toNativeSeparators(wanted)));
}

} // namespace KeptName
