#include "xlssheetreader.h"

#include "errors.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

namespace {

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

} // namespace

XlsSheetReader::XlsSheetReader(const QString& path)
{
    int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    unsigned password = FREEXL_BIFF_PLAIN;
    if (rc == FREEXL_OK)
        rc = freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password);
    if (rc == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        rc = FREEXL_BIFF_OBFUSCATED;
    if (rc == FREEXL_OK)
        rc = freexl_select_active_worksheet(m_handle, 0);
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns);
    if (rc != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw AppError(QStringLiteral("无法读取电子表格文件“%1”：%2。").arg(path, freexlReason(rc)));
    }
}

XlsSheetReader::~XlsSheetReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

QVariant XlsSheetReader::cellValue(unsigned row, unsigned short column) const
{
    FreeXL_CellValue cell;
    const int rc = freexl_get_cell_value(m_handle, row, column, &cell);
    if (rc != FREEXL_OK)
        throw AppError(QStringLiteral("第 %1 行第 %2 列无法读取：%3。").arg(row + 1).arg(column + 1).arg(freexlReason(rc)));
    switch (cell.type) {
    case FREEXL_CELL_INT: return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(cell.value.text_value);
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

bool XlsSheetReader::nextRow(SheetRow& row)
{
    if (m_next >= m_rows)
        return false;
    row.number = int(m_next) + 1;
    row.cells.resize(m_columns);
    int used = 0;
    for (unsigned short column = 0; column < m_columns; ++column) {
        row.cells[column] = cellValue(m_next, column);
        if (!row.cells[column].isNull())
            used = column + 1;
    }
    row.cells.resize(used);
    ++m_next;
    return true;
}
