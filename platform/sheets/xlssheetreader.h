#pragma once

#include "sheetreader.h"

// Legacy .xls workbooks (BIFF5/BIFF8) through FreeXL, which reads the whole workbook on open.
class XlsSheetReader : public SheetReader {
public:
    explicit XlsSheetReader(const QString& path);
    ~XlsSheetReader() override;

    bool nextRow(SheetRow& row) override;
    int rowCountHint() const override { return int(m_rows); }

private:
    QVariant cellValue(unsigned row, unsigned short column) const;

    const void* m_handle = nullptr;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
    unsigned m_next = 0;
};
