// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Whether two paths name one file, however they were typed: through links, "..", a doubled
// separator, or another hard link to the same file.
namespace FileIdentity {

// False when either file does not exist.
bool same(const QString& a, const QString& b);

} // namespace FileIdentity
