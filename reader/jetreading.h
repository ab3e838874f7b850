// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class FrameOut;

// Access (Jet 3, Jet 4, ACE) files through libmdb, read-only. Without a table: the names of the
// file's tables as one Columns frame. With one: its columns, the rows the file claims, then
// every row, in the form the new data file stores (see OldTable).
namespace JetReading {

[[noreturn]] void serve(FrameOut& out, const QString& path, const QString& table);

} // namespace JetReading
