// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <string>
#include <string_view>

// A text cell kept as the file's UTF-8, checked as a QString would be: `length` bytes from
// `offset` in its row's text. Never empty (an empty text is an empty cell).
struct SheetText {
    quint32 offset = 0;
    quint32 length = 0;
};
Q_DECLARE_METATYPE(SheetText)

// One row of a worksheet: its 1-based number and its cells by 0-based column. An empty or
// missing cell is a null value; others hold QString, double, bool, QDate, QDateTime or QTime, or
// SheetText where the reader was asked to keep texts as UTF-8 (see SheetReader::keepTextsAsUtf8).
struct SheetRow {
    int number = 0;
    QVector<QVariant> cells;
    // The UTF-8 of the row's SheetText cells, one after another.
    std::string text;

    // The cell with any SheetText made into a QString.
    QVariant cell(int column) const;
    bool isEmpty(int column) const;
    static bool isUtf8(const QVariant& cell) { return cell.metaType() == QMetaType::fromType<SheetText>(); }
    // The bytes of a SheetText cell of this row.
    std::string_view utf8(const QVariant& cell) const
    {
        const auto* span = static_cast<const SheetText*>(cell.constData());
        return std::string_view(text).substr(span->offset, span->length);
    }
};

// Reads the first worksheet of a spreadsheet file one row at a time.
class SheetReader {
public:
    virtual ~SheetReader() = default;

    // Opens `path` as .xlsx or legacy .xls, told apart by the file's content, not its name.
    // Throws AppError when the file cannot be read or is not a spreadsheet.
    static std::unique_ptr<SheetReader> open(const QString& path);

    // The next row the sheet holds, in order; rows the sheet leaves out are skipped. Returns false
    // at the end. Throws AppError, naming the row, when the file turns out damaged.
    virtual bool nextRow(SheetRow& row) = 0;
    // How many rows the sheet says it spans, or -1 when it does not say.
    virtual int rowCountHint() const { return -1; }
    // Whether rows may be asked for on another thread than the one that opened the reader (one
    // thread at a time).
    virtual bool readableOnAnyThread() const { return true; }
    // From now on, rows may hold their texts as SheetText: no QString is made for a text that
    // is stored as it came. A reader may go on giving QStrings.
    virtual void keepTextsAsUtf8() {}
};

// The date an Excel serial day number stands for (whole days from 1899-12-30 in the usual
// 1900 date system, from 1904-01-01 in the 1904 one); a fraction gives a date with a time.
QVariant dateFromSerial(double serial, bool system1904 = false);

// The name a spreadsheet gives a cell: row 2, column 1 (both 1-based) is "A2".
QString cellReference(int row, int column);
