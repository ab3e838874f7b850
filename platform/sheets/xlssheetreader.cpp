// SPDX-License-Identifier: GPL-2.0-or-later
#include "xlssheetreader.h"

#include "childreader.h"

namespace {

// The most a legacy worksheet holds (BIFF8): 65,536 rows of 256 columns.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

} // namespace

XlsSheetReader::XlsSheetReader(const QString& path) : m_child(std::make_unique<ChildReader>(QStringLiteral("xls"), path))
{
    QVariantList count;
    if (!Frames::decodeValues(m_child->expect(Frames::Type::RowCount), &count) || count.size() != 1)
        m_child->fail();
    const qint64 rows = count[0].toLongLong();
    if (rows < 0 || rows > kMaxRows)
        m_child->fail();
    m_rows = int(rows);
}

XlsSheetReader::~XlsSheetReader() = default;

// Rows come in order, numbered from 1, each no wider than a sheet: anything else is a damaged
// stream, whoever damaged it.
bool XlsSheetReader::nextRow(SheetRow& row)
{
    const ChildReader::Frame frame = m_child->next();
    if (frame.type == Frames::Type::End)
        return false;
    QVariantList values;
    if (frame.type != Frames::Type::Row || !Frames::decodeValues(frame.payload, &values) || values.isEmpty()
        || values.size() > kMaxColumns + 1)
        m_child->fail();
    const qint64 number = values[0].toLongLong();
    if (values[0].typeId() != QMetaType::LongLong || number <= m_lastRow || number > m_rows)
        m_child->fail();
    m_lastRow = int(number);
    row.number = m_lastRow;
    row.cells = QVector<QVariant>(values.begin() + 1, values.end());
    return true;
}
