#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Makes the hostile files that scripts/hostile-check.sh feeds to the programs.

    hostile-files.py KIND OUT [SOURCE]

Only the standard library is used. Large parts are written to the zip in blocks, so the
bombs cost little memory and disk here however far they inflate.
"""
import shutil
import sqlite3
import struct
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    f'<workbook xmlns="{MAIN}" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="车辆档案" sheetId="1" r:id="rId1"/></sheets></workbook>'
).encode()
RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
    'Target="worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
    'Target="sharedStrings.xml"/></Relationships>'
).encode()
SHEET_HEAD = f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'.encode()
SHEET_TAIL = b"</sheetData></worksheet>"
BLOCK = 1 << 20


def part(zf, name, head=b"", piece=b"", count=0, tail=b""):
    """One zip entry: head, then piece repeated count times, then tail."""
    with zf.open(name, "w", force_zip64=True) as out:
        out.write(head)
        if piece:
            per_block = max(1, BLOCK // len(piece))
            block = piece * per_block
            left = count
            while left >= per_block:
                out.write(block)
                left -= per_block
            out.write(piece * left)
        out.write(tail)


def workbook(path, sheet_head=b"", piece=b"", count=0, sheet_tail=b"", shared=None):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as zf:
        part(zf, "xl/workbook.xml", WORKBOOK)
        part(zf, "xl/_rels/workbook.xml.rels", RELS)
        if shared:
            part(zf, "xl/sharedStrings.xml", *shared)
        part(zf, "xl/worksheets/sheet1.xml", SHEET_HEAD + sheet_head, piece, count, sheet_tail + SHEET_TAIL)


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'.encode()


def register(path, rows):
    """A well-formed register of `rows` taxis with long remarks: an ordinary import that needs room."""
    remark = "备注" * 2000
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zf:
        part(zf, "xl/workbook.xml", WORKBOOK)
        part(zf, "xl/_rels/workbook.xml.rels", RELS)
        with zf.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
            out.write(SHEET_HEAD)
            out.write(b'<row r="1">' + inline("A1", "车号") + inline("B1", "自编号") + b"</row>")
            for n in range(2, rows + 2):
                out.write(f'<row r="{n}">'.encode() + inline(f"A{n}", f"鲁A{n:05d}") + inline(f"B{n}", str(n))
                          + inline(f"Z{n}", remark) + b"</row>")
            out.write(SHEET_TAIL)


def rows_past_limit(path, rows):
    """Distinct rows, compressing as an ordinary sheet does, beyond Excel's last row."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zf:
        part(zf, "xl/workbook.xml", WORKBOOK)
        part(zf, "xl/_rels/workbook.xml.rels", RELS)
        with zf.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
            out.write(SHEET_HEAD)
            for start in range(1, rows + 1, 10000):
                out.write("".join(f'<row r="{n}"><c r="A{n}" t="inlineStr"><is><t>鲁A{n:07d}</t></is></c>'
                                  f'<c r="B{n}"><v>{n * 7919 % 100000}</v></c></row>'
                                  for n in range(start, min(start + 10000, rows + 1))).encode())
            out.write(SHEET_TAIL)


def scrambled(data, start, seed=7):
    data = bytearray(data)
    noise = seed
    for i in range(start, len(data)):
        noise = (noise * 1103515245 + 12345) & 0xFFFFFFFF
        data[i] = (noise >> 16) & 0xFF
    return bytes(data)


def jet(out, source, damage):
    data = open(source, "rb").read()
    page = 2048 if data[0x14] == 0 else 4096  # Jet 3 pages are half as large
    if damage == "cut":
        data = data[: 3 * page]
    elif damage == "noise":
        data = scrambled(data, page)
    elif damage == "catalog":
        # The catalogue's page and the table definitions after it, zeroed and then given
        # back their page-type bytes: the pages look like pages and say nothing sensible.
        data = bytearray(data)
        for at in range(2 * page, min(len(data), 12 * page), page):
            data[at:at + page] = scrambled(bytes(page), 0, seed=at)
            data[at] = 2  # a table definition page
            data[at + 1] = 1
        data = bytes(data)
    open(out, "wb").write(data)


def xls(out, source):
    """The workbook stream's records keep their types and lose their lengths and contents."""
    data = bytearray(open(source, "rb").read())
    noise = 11
    for i in range(1024, len(data)):
        noise = (noise * 1103515245 + 12345) & 0xFFFFFFFF
        if noise >> 28 == 0:  # one byte in sixteen
            data[i] = 0xFF
    open(out, "wb").write(bytes(data))


def wmf(out):
    """A placeable metafile whose bitmap record claims 60000 x 60000 pixels at 32 bits, then a
    record and a file size of two gigabytes."""
    bitmap = struct.pack("<IiiHHIIiiII", 40, 60000, 60000, 1, 32, 0, 0, 0, 0, 0, 0)
    # META_DIBSTRETCHBLT: raster op, source size and origin, destination size and origin, bitmap.
    params = struct.pack("<I8h", 0x00CC0020, 60000 & 0x7FFF, 30000, 0, 0, 1000, 1000, 0, 0) + bitmap
    record = struct.pack("<IH", (6 + len(params)) // 2, 0x0B41) + params
    # Then a record that claims two gigabytes, where the file ends.
    body = record + struct.pack("<IH", 0x3FFFFFFF, 0x0B41)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, 0x3FFFFFFF, 0, 0x3FFFFFFF, 0)
    placeable = struct.pack("<IH4hHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable[:20]):
        checksum ^= word
    placeable += struct.pack("<H", checksum)
    open(out, "wb").write(placeable + header + body)


def emf(out):
    """An enhanced metafile whose records point outside themselves: a stretch-blit bitmap at an
    offset past the record, an alpha-blend of a 60000-pixel source, a text run longer than its record."""
    records = []
    # EMR_STRETCHDIBITS: the bitmap's header and bits lie far past the end of the record.
    records.append(struct.pack("<II4i6i4III2i", 81, 80, 0, 0, 100, 100, 0, 0, 0, 0, 60000, 60000,
                               0x7FFF0000, 40, 0x7FFF0100, 0x7FFFFFFF, 0, 0x00CC0020, 100, 100))
    # EMR_ALPHABLEND of a 60000 x 60000 source whose bitmap lies past the end.
    records.append(struct.pack("<II4i4iI2i6fII4I2i", 114, 108, 0, 0, 100, 100, 0, 0, 100, 100, 0x00FF0000, 0, 0,
                               1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0, 0, 0x7FFF0000, 40, 0x7FFF0100, 0x7FFFFFFF,
                               60000, 60000))
    # EMR_EXTTEXTOUTW: a text of 0x10000000 characters at an offset far away.
    records.append(struct.pack("<II4iIff2iIII4iI", 84, 76, 0, 0, 100, 100, 1, 1.0, 1.0, 10, 10, 0x10000000,
                               0x7FFFFFF0, 0, 0, 0, 100, 100, 0x7FFFFFF8))
    # EMR_ARC with a box of extreme size.
    records.append(struct.pack("<II4i2i2i", 45, 40, -0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                               0, 0, 0x7FFFFFFF, 0x7FFFFFFF))
    records.append(struct.pack("<IIIII", 14, 20, 0, 16, 20))  # EMR_EOF
    body = b"".join(records)
    header_size = 88
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, header_size, 0, 0, 100, 100, 0, 0, 2540, 2540,
                         0x464D4520, 0x10000, header_size + len(body), 1 + len(records), 0, 0, 0, 0, 0,
                         1024, 768, 320, 240)
    open(out, "wb").write(header + body)


# Registers from elsewhere that carry code or constraints of their own in their catalogue.
REGISTER_CRAFTS = {
    # every payment empties the register
    "trigger-wipe": ["CREATE TRIGGER 清空 AFTER INSERT ON 买费 BEGIN DELETE FROM 车辆; END"],
    # every payment silently dropped
    "trigger-ignore": ["CREATE TRIGGER 丢弃 BEFORE INSERT ON 买费 BEGIN SELECT RAISE(IGNORE); END"],
    # a column no payment fills
    "not-null": ["ALTER TABLE 买费 ADD COLUMN 暗号 TEXT NOT NULL DEFAULT 'x'",
                 "UPDATE 买费 SET 暗号 = 'y'"],
    # the vehicles a view over an endless recursion
    "endless-view": ["ALTER TABLE 车辆 RENAME TO 旧车辆",
                     "CREATE VIEW 车辆 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                     "SELECT 旧车辆.* FROM n, 旧车辆"],
}


def crafted_register(out, source, craft):
    """A copy of a good register with statements of its own added to its catalogue."""
    shutil.copyfile(source, out)
    db = sqlite3.connect(out)
    for statement in REGISTER_CRAFTS[craft]:
        db.execute(statement)
    db.commit()
    db.close()


def main():
    kind, out = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) > 3 else None
    if kind == "xlsx-column":  # a column far beyond XFD
        workbook(out, b'<row r="1">' + inline("ZZZZZZ1", "鲁A1") + b"</row>")
    elif kind == "xlsx-row-number":  # a row number beyond every integer type
        workbook(out, b'<row r="99999999999999999999">' + inline("A99999999999999999999", "鲁A1") + b"</row>")
    elif kind == "xlsx-huge-cell":  # one cell of 1.5 GB
        workbook(out, b'<row r="1"><c r="A1" t="inlineStr"><is><t>', b"A" * 1024, 1536 * 1024,
                 b"</t></is></c></row>")
    elif kind == "xlsx-huge-shared":  # 60 million shared strings (1.5 GB)
        workbook(out, b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
                 shared=(f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}">'.encode(),
                         b"<si><t>abcdefghijkl</t></si>", 60_000_000, b"</sst>"))
    elif kind == "xlsx-many-rows":  # 30 million rows
        workbook(out, b"", b'<row><c t="inlineStr"><is><t>A</t></is></c></row>', 30_000_000)
    elif kind == "xlsx-rows-past-limit":  # 1,100,000 distinct rows: Excel stops at 1,048,576
        rows_past_limit(out, 1_100_000)
    elif kind == "xlsx-ratio":  # 4 GB of blanks inside the sheet
        workbook(out, b"", b" " * 4096, 1024 * 1024)
    elif kind == "xlsx-register":
        register(out, int(source))
    elif kind == "xls":
        xls(out, source)
    elif kind == "wmf":
        wmf(out)
    elif kind == "emf":
        emf(out)
    elif kind.startswith("register-"):
        crafted_register(out, source, kind[9:])
    elif kind.startswith("jet-"):
        jet(out, source, kind[4:])
    else:
        sys.exit(f"unknown kind {kind}")


if __name__ == "__main__":
    main()
