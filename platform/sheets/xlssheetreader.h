// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sheetreader.h"

#include <memory>

class ChildReader;

// Legacy .xls workbooks (BIFF5/BIFF8), read by FreeXL in the child program taxi-reader: FreeXL
// trusts the file, so a crafted one can only end the child, and becomes a message here.
class XlsSheetReader : public SheetReader {
public:
    explicit XlsSheetReader(const QString& path);
    ~XlsSheetReader() override;

    bool nextRow(SheetRow& row) override;
    int rowCountHint() const override { return m_rows; }
    // The child is watched through this thread's events; it already reads beside the caller.
    bool readableOnAnyThread() const override { return false; }

private:
    std::unique_ptr<ChildReader> m_child;
    int m_rows = 0;
    int m_lastRow = 0;
};
