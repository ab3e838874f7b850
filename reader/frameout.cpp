// SPDX-License-Identifier: GPL-2.0-or-later
#include "frameout.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Keeps the frame pipe on a private descriptor, points standard output at /dev/null, and sends
// each frame as a header followed by its payload. All bytes pass through write(), which delivers
// them in full or ends the process. refuse() and end() both exit with 0, because the last frame
// tells the outcome.
FrameOut::FrameOut()
{
    // Duplicated before dup2() replaces standard output, or the pipe would be lost.
    m_fd = ::dup(STDOUT_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (m_fd < 0 || nowhere < 0 || ::dup2(nowhere, STDOUT_FILENO) < 0)
        std::_Exit(3);
    ::close(nowhere);
}

void FrameOut::write(const char* bytes, qint64 size)
{
    // A pipe may take only part of the bytes, so the loop continues after those written.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(4); // the parent has gone
        bytes += n;
        size -= n;
    }
}

void FrameOut::begin(Frames::Type type, qint64 payloadBytes)
{
    const QByteArray head = Frames::header(type, payloadBytes);
    write(head.constData(), head.size());
}

void FrameOut::send(Frames::Type type, const QByteArray& payload)
{
    begin(type, payload.size());
    write(payload.constData(), payload.size());
}

void FrameOut::refuse(const QString& reason)
{
    send(Frames::Type::Refusal, reason.toUtf8());
    std::_Exit(0);
}

void FrameOut::end()
{
    send(Frames::Type::End);
    std::_Exit(0);
}
