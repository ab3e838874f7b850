// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Root writes whatever the permissions say: while this lives, a test run as root acts as the
// unprivileged user "nobody", so that a file without write permission is read-only to it.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
#ifdef Q_OS_UNIX
        m_wasRoot = ::geteuid() == 0;
        if (m_wasRoot && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
            qFatal("cannot act as an ordinary user");
#endif
    }
    ~AsOrdinaryUser()
    {
#ifdef Q_OS_UNIX
        if (m_wasRoot && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
#endif
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool m_wasRoot = false;
};
