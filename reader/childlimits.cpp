// SPDX-License-Identifier: GPL-2.0-or-later
#include "childlimits.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace ChildLimits {

namespace {

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value{soft, hard};
    if (::setrlimit(resource, &value) != 0)
        std::_Exit(5); // never read a file without the limits
}

} // namespace

void apply()
{
    limit(RLIMIT_AS, addressSpaceBytes, addressSpaceBytes);
    // At the soft limit the child gets SIGXCPU and ends; the hard one is the backstop.
    limit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 5);
    limit(RLIMIT_CORE, 0, 0);
    // A library that tries to write a file (a font cache) gets an error instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    limit(RLIMIT_FSIZE, 0, 0);
}

} // namespace ChildLimits
