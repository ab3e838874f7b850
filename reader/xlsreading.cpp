// SPDX-License-Identifier: GPL-2.0-or-later
#include "xlsreading.h"

#include "frameout.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

namespace XlsReading {

namespace {

// Streams the first sheet of a workbook as a row count and then one frame per row. serve() carries
// one result code through its opening steps, so the first failure skips the rest and
// freexlReason() words it. cellValue() converts each cell and refuses the file itself when a cell
// cannot be read, which can happen after earlier rows have already gone out.
QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("文件不存在");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足");
    case FREEXL_BIFF_OBFUSCATED: return QStringLiteral("文件设有密码");
    default: break;
    }
    return QStringLiteral("文件已损坏或不是 Excel 工作簿（错误 %1）").arg(code);
}

QVariant cellValue(FrameOut& out, const void* handle, unsigned row, unsigned short column)
{
    FreeXL_CellValue cell;
    const int rc = freexl_get_cell_value(handle, row, column, &cell);
    if (rc != FREEXL_OK)
        out.refuse(QStringLiteral("第 %1 行第 %2 列无法读取：%3。").arg(row + 1).arg(column + 1).arg(freexlReason(rc)));
    switch (cell.type) {
    // Whole numbers become doubles too, so 5 and 5.5 in one column arrive as the same type.
    case FREEXL_CELL_INT: return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        // An empty text counts as no value, so it does not lengthen its row.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE: return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME: return QTime::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    default: break;
    }
    return {};
}

} // namespace

void serve(FrameOut& out, const QString& path)
{
    const void* handle = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    unsigned password = FREEXL_BIFF_PLAIN;
    if (rc == FREEXL_OK)
        rc = freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password);
    // The password flag becomes a result code here, so the sheet is not touched and the refusal
    // can name the password.
    if (rc == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        rc = FREEXL_BIFF_OBFUSCATED;
    if (rc == FREEXL_OK)
        rc = freexl_select_active_worksheet(handle, 0);
    unsigned rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (rc != FREEXL_OK)
        out.refuse(QStringLiteral("无法读取电子表格文件“%1”：%2。").arg(path, freexlReason(rc)));
    out.values(Frames::Type::RowCount, {qint64(rows)});
    QVariantList cells;
    for (unsigned row = 0; row < rows; ++row) {
        cells.clear();
        cells << qint64(row) + 1;
        int used = 0;
        for (unsigned short column = 0; column < columns; ++column) {
            cells << cellValue(out, handle, row, column);
            if (!cells.last().isNull())
                used = column + 1;
        }
        // Cells after the last non-null one are dropped, while gaps before it stay. With null,
        // "x", null the value of used is 2, and the row keeps its number and two cells; a blank
        // row keeps only its number.
        cells.resize(used + 1);
        out.values(Frames::Type::Row, cells);
    }
    out.end();
}

} // namespace XlsReading
