// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "frames.h"

#include <QString>
#include <QVariantList>

// The child's side of the frames: written to the pipe the parent reads, which is the child's
// standard output when it starts. From then on standard output goes nowhere, so that nothing a
// library prints can be taken for a frame.
class FrameOut {
public:
    FrameOut();
    void send(Frames::Type type, const QByteArray& payload = {});
    // A frame written piece by piece: the header, then exactly `payloadBytes` through raw().
    void begin(Frames::Type type, qint64 payloadBytes);
    void raw(const char* bytes, qint64 size) { write(bytes, size); }
    void values(Frames::Type type, const QVariantList& values) { send(type, Frames::encodeValues(values)); }
    // A reason the parent shows; ends the child.
    [[noreturn]] void refuse(const QString& reason);
    // Everything was sent; ends the child.
    [[noreturn]] void end();

private:
    void write(const char* bytes, qint64 size);
    int m_fd = -1;
};
