// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Tells whether a data file is open in another running program. Every program that works on the
// file holds a lock on a side file beside it (data.vhx.inuse): taxi a shared one for its whole
// run, a program that replaces the file's content an exclusive one while it does. The system
// drops the locks of a process that ends, however it ends, so a side file left behind by a crash
// holds nothing and is harmless; it is never removed, as a program may be holding it.
class RegisterUse {
public:
    enum class Mode { Shared, Exclusive };

    // Takes the lock without waiting. An exclusive lock is refused while any other program holds
    // the file; a shared one only while an exclusive one is held.
    RegisterUse(const QString& dataFile, Mode mode);
    ~RegisterUse();
    RegisterUse(const RegisterUse&) = delete;
    RegisterUse& operator=(const RegisterUse&) = delete;

    bool held() const { return m_held; }
    // Whether another process holds the file now; this process's own lock never counts.
    bool othersHold() const;

    static QString sideFile(const QString& dataFile);

private:
    int m_fd = -1;
    Mode m_mode;
    bool m_held = false;
};
