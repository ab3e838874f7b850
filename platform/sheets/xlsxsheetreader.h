// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sheetreader.h"
#include "ziparchive.h"

#include <QByteArray>
#include <string>
#include <vector>

class XmlStream;

// What one workbook may hold, beyond Excel's own limits.
struct XlsxLimits {
    ZipLimits zip;
    // Shared strings: how many, and their UTF-8 bytes in all.
    qint64 maxSharedStrings = 8 * 1024 * 1024;
    qint64 maxSharedStringBytes = qint64(128) << 20;
    // The characters of all cells of one row.
    qint64 maxRowLength = 16 * 1024 * 1024;
};

// Office Open XML workbooks (.xlsx). The shared strings and the cell styles are read first; the
// worksheet itself is inflated and parsed as the rows are asked for, one row at a time.
//
// The file may be hostile: a reference past Excel's sheet (16,384 columns, 1,048,576 rows), a cell
// longer than Excel allows, too many shared strings, or a zip entry that inflates beyond the
// archive's limits ends the read with AppError, and memory stays bounded whatever the file says.
class XlsxSheetReader : public SheetReader {
public:
    static constexpr int maxColumns = 16384;
    static constexpr int maxRows = 1048576;
    static constexpr int maxCellLength = 32767;

    using Limits = XlsxLimits;

    // Reads the workbook at `path`.
    explicit XlsxSheetReader(const QString& path, const Limits& limits = {});
    // Reads a workbook held in `bytes`, named `name` in messages.
    XlsxSheetReader(const QByteArray& bytes, const QString& name, const Limits& limits = {});
    ~XlsxSheetReader() override;

    bool nextRow(SheetRow& row) override;
    int rowCountHint() const override { return m_rowCountHint; }
    void keepTextsAsUtf8() override { m_textsAsUtf8 = true; }

private:
    class SheetHandler;

    struct Parts {
        QString sheet;
        QString sharedStrings = QStringLiteral("xl/sharedStrings.xml");
        QString styles = QStringLiteral("xl/styles.xml");
    };
    void open();
    std::unique_ptr<QIODevice> openPart(const QString& name, bool required);
    Parts findParts();
    void readSharedStrings(const QString& name);
    void readStyles(const QString& name);
    void openSheet(const QString& name);
    [[noreturn]] void fail(const QString& reason) const;

    QString m_name;
    Limits m_limits;
    std::unique_ptr<ZipArchive> m_zip;
    std::unique_ptr<QIODevice> m_sheetFile;
    std::unique_ptr<SheetHandler> m_sheet;
    std::unique_ptr<XmlStream> m_sheetXml;
    // The shared strings as UTF-8, one after another; string i spans [m_stringStarts[i], [i + 1]).
    std::string m_strings;
    std::vector<quint32> m_stringStarts;
    std::vector<bool> m_dateStyles;
    bool m_date1904 = false;
    int m_rowCountHint = -1;
    bool m_atEnd = false;
    bool m_textsAsUtf8 = false;
};
