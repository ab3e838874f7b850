// SPDX-License-Identifier: GPL-2.0-or-later
#include "xlsxsheetwriter.h"

#include "errors.h"
#include "sheetreader.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <xlsxwriter.h>

namespace {

// The file format reads "_xHHHH_" as an escaped character. libxlsxwriter escapes control
// characters that way but leaves such text as it is, so it would come back changed: escape the
// underscore of every literal occurrence.
QByteArray cellBytes(const QString& text)
{
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    return QString(text).replace(escapeLike, QStringLiteral("_x005F_")).toUtf8();
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& path, const QString& sheetName) : m_path(path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet)
        throw AppError(QStringLiteral("无法创建电子表格文件“%1”。").arg(path));
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    // An unfinished workbook is dropped: closing it here would write a file nobody asked for.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void XlsxSheetWriter::addRow(const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        addCell(column, cells[column]);
    endRow();
}

void XlsxSheetWriter::addCell(int column, const QString& text)
{
    if (text.isEmpty())
        return;
    if (text.size() > maxCellLength)
        throw AppError(QStringLiteral("第 %1 行第 %2 列（%3）的文字有 %4 个字符，超过电子表格单元格的上限 %5 个字符。")
                           .arg(QString::number(m_row + 1), QString::number(column + 1),
                                cellReference(m_row + 1, column + 1), QString::number(text.size()),
                                QString::number(maxCellLength)));
    write(column, cellBytes(text));
}

void XlsxSheetWriter::addUtf8Cell(int column, QByteArrayView utf8)
{
    // Bytes that are their own text's UTF-8, within the limit in any count and with nothing to
    // escape, go as they are; anything else takes the way of its text.
    if (utf8.size() > maxCellLength || !utf8.isValidUtf8() || utf8.contains(QByteArrayView("_x"))) {
        addCell(column, QString::fromUtf8(utf8));
        return;
    }
    if (utf8.isEmpty())
        return;
    m_bytes.resize(utf8.size());
    std::copy(utf8.begin(), utf8.end(), m_bytes.begin());
    write(column, m_bytes);
}

void XlsxSheetWriter::endRow()
{
    ++m_row;
}

void XlsxSheetWriter::write(int column, const QByteArray& utf8)
{
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column), utf8.constData(), nullptr);
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("无法写入第 %1 行第 %2 列：%3")
                           .arg(m_row + 1)
                           .arg(column + 1)
                           .arg(QString::fromUtf8(lxw_strerror(error))));
}

void XlsxSheetWriter::finish()
{
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("无法保存电子表格文件“%1”：%2").arg(m_path, QString::fromUtf8(lxw_strerror(error))));
}
