// SPDX-License-Identifier: GPL-2.0-or-later
#include "registeruse.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Open file description locks: they belong to the descriptor that took them and end with it or
// with the process. Unlike classic record locks they survive the process opening and closing the
// same file elsewhere (a file dialog or a MIME sniffer reading the data folder would otherwise
// drop them).
namespace {

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

int retried(int fd, int command, struct flock* lock)
{
    int rc;
    do
        rc = ::fcntl(fd, command, lock);
    while (rc == -1 && errno == EINTR);
    return rc;
}

} // namespace

QString RegisterUse::sideFile(const QString& dataFile)
{
    return QFileInfo(dataFile).absoluteFilePath() + QStringLiteral(".inuse");
}

RegisterUse::RegisterUse(const QString& dataFile, Mode mode) : m_mode(mode)
{
    const QByteArray path = QFile::encodeName(sideFile(dataFile));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Made by another user: readable still, enough for a shared lock and for probing.
    if (m_fd < 0)
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct flock lock = wholeFile(mode == Mode::Shared ? F_RDLCK : F_WRLCK);
    m_held = retried(m_fd, F_OFD_SETLK, &lock) == 0;
}

RegisterUse::~RegisterUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegisterUse::othersHold() const
{
    // A folder where no side file can be made or read: no program can mark its use there.
    if (m_fd < 0)
        return false;
    if (m_mode == Mode::Exclusive && m_held)
        return false;
    if (m_held) {
        // A test of the descriptor's own lock reports that lock too: whether anyone else holds
        // the file shows in turning the shared lock into an exclusive one for a moment.
        struct flock exclusive = wholeFile(F_WRLCK);
        if (retried(m_fd, F_OFD_SETLK, &exclusive) != 0)
            return true;
        struct flock shared = wholeFile(F_RDLCK);
        retried(m_fd, F_OFD_SETLK, &shared);
        return false;
    }
    struct flock lock = wholeFile(F_WRLCK);
    if (retried(m_fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}
