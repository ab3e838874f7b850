// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Names for copies kept aside (the register before a restore, an import or an upgrade): a kept
// copy never replaces another, even when two are made within the same second under one name.
namespace KeptName {

// `wanted`, or when a file has that name, the first free one of "<stem>-2.<suffix>",
// "<stem>-3.<suffix>" …: the name take() would give now, for a question asked before the copy.
QString firstFree(const QString& wanted);

// Gives the complete file `part` the name firstFree(`wanted`) in one step that never replaces a
// file: a name another copy takes meanwhile is passed by for the next. Returns the name given;
// throws AppError (and leaves `part` as it is) when the file cannot be renamed.
QString take(const QString& part, const QString& wanted);

} // namespace KeptName
