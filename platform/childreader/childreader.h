// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"
#include "frames.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Reads a file through the small program taxi-reader, which lies beside the running program:
// formats that only fragile C libraries read are parsed in that short-lived child, under limits
// on memory and CPU time, so that a crash, a loop or an exhausted memory ends the child, not us.
// The child streams frames back (see Frames); this side keeps a watchdog on the time between two
// pieces of progress and validates every frame.
//
// Whatever goes wrong in the child (it dies, hangs, exceeds a limit, or sends a malformed frame)
// is thrown as AppError with unreadableMessage(file). A refusal the child states itself (a
// password, a missing table) is thrown as ChildRefusal with its reason.
// The child read the file and refuses it for the reason it gives.
class ChildRefusal : public AppError {
public:
    using AppError::AppError;
};

class ChildReader {
public:
    struct Frame {
        Frames::Type type = Frames::Type::End;
        QByteArray payload;
    };

    // Seconds the child may go without sending anything before it is taken as hung.
    static constexpr int noProgressSeconds = 20;

    // Starts `taxi-reader kind file args...`.
    ChildReader(const QString& kind, const QString& file, const QStringList& args = {});
    ~ChildReader();
    ChildReader(const ChildReader&) = delete;
    ChildReader& operator=(const ChildReader&) = delete;

    // The next frame. Refusals are thrown; after End, every call gives End again.
    Frame next();
    // The next frame, which must be of `type`; anything else is a damaged stream.
    QByteArray expect(Frames::Type type);

    // The message for a file the child could not read: names the file.
    static QString unreadableMessage(const QString& file);
    // Where the child program is looked for: beside the running program.
    static QString programPath();

    [[noreturn]] void fail();

private:
    bool readExactly(char* into, qint64 bytes);
    void stop();

    QString m_file;
    QProcess m_process;
    bool m_ended = false;
};
