// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class FrameOut;

// Legacy .xls workbooks (BIFF5/BIFF8) through FreeXL: the first sheet's row count as a RowCount
// frame, then each row as its 1-based number followed by its cells, up to the last one used.
namespace XlsReading {

[[noreturn]] void serve(FrameOut& out, const QString& path);

} // namespace XlsReading
