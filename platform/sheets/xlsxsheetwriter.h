// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;

// Writes one worksheet of text cells into an .xlsx file, row after row. Rows go to disk as they
// are added (constant-memory mode), so a large sheet costs no more memory than one row.
class XlsxSheetWriter {
public:
    // Starts a workbook at `path` holding one worksheet named `sheetName`.
    XlsxSheetWriter(const QString& path, const QString& sheetName);
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    // Appends one row; an empty text leaves its cell empty. Throws AppError naming the cell when a
    // text does not fit into a spreadsheet cell.
    void addRow(const QStringList& cells);
    // A row cell by cell, closed by endRow(): a cell's text, or its text as UTF-8 bytes (a stored
    // value, written as it is where that gives the same cell as its text).
    void addCell(int column, const QString& text);
    void addUtf8Cell(int column, QByteArrayView utf8);
    void endRow();
    // Writes the file. Throws AppError when it cannot be written; nothing is written before this.
    void finish();

    // The most characters one cell holds.
    static constexpr int maxCellLength = 32767;

private:
    void write(int column, const QByteArray& utf8);

    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_row = 0;
    QByteArray m_bytes; // a UTF-8 cell with its terminating zero
};
