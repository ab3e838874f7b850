// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

struct sqlite3;

// The engine's NOCASE collation (ASCII letters fold, every other byte compares as it is) done a
// machine word at a time. Building an index on text spends a fifth of its time comparing under
// NOCASE; the order is exactly the engine's own, so the indexes come out the same.
namespace NocaseCollation {

// The engine's comparison: negative, zero or positive as `text1` sorts before, with or after `text2`.
int compare(void* unused, int length1, const void* text1, int length2, const void* text2);

// Takes the place of the engine's NOCASE on `engine`, for every statement prepared after. False when
// the engine refused (a statement was running): the engine's own stays, which is only slower.
bool install(sqlite3* engine);

} // namespace NocaseCollation
