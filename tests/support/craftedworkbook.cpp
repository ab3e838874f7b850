// SPDX-License-Identifier: GPL-2.0-or-later
#include "craftedworkbook.h"

#include <QFile>
#include <minizip/zip.h>

namespace {

// Writes a minimal xlsx package straight through minizip, part by part, without a spreadsheet
// library. writeCraftedWorkbook() opens the zip, puts in the two fixed parts below and then passes
// each of the caller's parts to writePart(). craftedSheet() writes nothing; it only describes a
// sheet part for that list. A caller's part is found by a reader only if its name matches a target
// in the relationships.
const QByteArray kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"车辆档案\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to xl/, so rId1, the id the workbook gives its sheet, leads to the part
// name that craftedSheet() uses. The shared strings are declared whether or not the caller
// supplies that part.
const QByteArray kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";

bool writePart(zipFile zip, const CraftedPart& part)
{
    // The final 1 turns on zip64 for the entry, which one of 4 GiB or more needs.
    if (zipOpenNewFileInZip64(zip, part.name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1)
        != ZIP_OK)
        return false;
    const auto write = [zip](const QByteArray& bytes) {
        return bytes.isEmpty() || zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    };
    bool ok = write(part.head);
    if (!part.piece.isEmpty()) {
        // About a megabyte of pieces at a time.
        const qint64 perBlock = std::max<qint64>(1, (1 << 20) / part.piece.size());
        // With a piece of 100 bytes a block holds 1048576 / 100 = 10485 pieces, so a count of
        // 25000 makes two blocks and a rest of 4030. A piece above a megabyte makes blocks of one.
        const QByteArray block = part.piece.repeated(perBlock);
        qint64 left = part.count;
        for (; ok && left >= perBlock; left -= perBlock)
            ok = write(block);
        // A rest of zero gives empty bytes, which write() accepts as done.
        ok = ok && write(part.piece.repeated(left));
    }
    ok = ok && write(part.tail);
    // The close stands before `ok` so that the entry is closed even after a failed write.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

bool writeCraftedWorkbook(const QString& path, const QList<CraftedPart>& parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = writePart(zip, {QStringLiteral("xl/workbook.xml"), kWorkbook})
              && writePart(zip, {QStringLiteral("xl/_rels/workbook.xml.rels"), kRelationships});
    // After the first failure `ok` short-circuits and the remaining parts are skipped, but the zip
    // is still closed below.
    for (const CraftedPart& part : parts)
        ok = ok && writePart(zip, part);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

CraftedPart craftedSheet(const QByteArray& head, const QByteArray& piece, qint64 count, const QByteArray& tail)
{
    return {QStringLiteral("xl/worksheets/sheet1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + head,
            piece, count, tail + "</sheetData></worksheet>"};
}
