// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <exception>
#include <functional>

// Told how far a long task has come (`total` 0 when unknown); returns false when the user wants
// it stopped.
using Progress = std::function<bool(int done, int total)>;

// Thrown when the user stopped a task; whatever it had changed is undone on the way out.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Throws Cancelled when `progress` asks to stop.
inline void report(const Progress& progress, int done, int total)
{
    if (progress && !progress(done, total))
        throw Cancelled();
}
