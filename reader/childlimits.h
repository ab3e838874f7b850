// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The limits a reading child runs under, set before it touches the file: address space, CPU
// time, no core files and no files written at all.
namespace ChildLimits {

inline constexpr unsigned long long addressSpaceBytes = 768ULL * 1024 * 1024;
inline constexpr unsigned long cpuSeconds = 120;

void apply();

} // namespace ChildLimits
