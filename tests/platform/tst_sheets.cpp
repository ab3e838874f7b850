// SPDX-License-Identifier: GPL-2.0-or-later
#include "craftedworkbook.h"
#include "errors.h"
#include "sheetreader.h"
#include "xlsxsheetreader.h"
#include "xlsxsheetwriter.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <minizip/zip.h>
#include <functional>
#include <sys/resource.h>

namespace {

using Cells = QVector<QVariant>;

// Every row holding at least one cell, by number, its texts made QStrings as they are read, or
// kept as UTF-8 until asked for (the import's way).
QMap<int, Cells> readOnce(const QString& path, bool textsAsUtf8)
{
    QMap<int, Cells> rows;
    const auto reader = SheetReader::open(path);
    if (textsAsUtf8)
        reader->keepTextsAsUtf8();
    // One SheetRow serves every call, so its cells are gathered into a vector of their own before
    // the next row is read.
    SheetRow row;
    while (reader->nextRow(row)) {
        Cells cells;
        for (int column = 0; column < row.cells.size(); ++column)
            cells << row.cell(column);
        // Rows are kept under the reader's own number, so a gap in the sheet shows as a missing
        // key and not as an empty entry.
        if (!cells.isEmpty())
            rows.insert(row.number, cells);
    }
    return rows;
}

// The same read both ways, which must agree on every cell and every refusal.
QMap<int, Cells> readAll(const QString& path)
{
    // Both arrays are indexed by the flag: 0 holds the read with QStrings, 1 the read with texts
    // kept as UTF-8.
    QMap<int, Cells> rows[2];
    QString errors[2];
    for (const bool textsAsUtf8 : {false, true}) {
        // Caught for each way by itself, so a refusal in the first still lets the second run. The
        // refused way's rows stay empty, because the assignment is never reached.
        try {
            rows[textsAsUtf8] = readOnce(path, textsAsUtf8);
        } catch (const AppError& e) {
            errors[textsAsUtf8] = e.text();
        }
    }
    // A disagreement is thrown as an AppError too, but its text starts differently from the
    // reader's own messages, which lets a caller checking the start of the message tell them
    // apart.
    if (errors[0] != errors[1] || rows[0] != rows[1])
        throw AppError(QStringLiteral("texts kept as UTF-8 read otherwise: “%1” against “%2”").arg(errors[1], errors[0]));
    if (!errors[0].isEmpty())
        throw AppError(errors[0]);
    // Both results are equal by now, so either one can stand for the read.
    return rows[0];
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Packs the files under `folder` into a zip at `path`, named by their paths inside `folder`.
void zipFolder(const QString& folder, const QString& path)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    // A failed check in this helper marks the test as failed but returns only from the helper.
    QVERIFY(zip);
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = fileBytes(file);
        // The entry name is the path relative to the folder, with forward slashes on every
        // platform, as a zip expects. Without this the parts would carry the fixture directory in
        // their names.
        QCOMPARE(zipOpenNewFileInZip64(zip, QDir(folder).relativeFilePath(file).toUtf8().constData(), nullptr, nullptr,
                                       0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                 ZIP_OK);
        // minizip takes one entry at a time: open, write, close, and only then the next.
        QCOMPARE(zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the zip's central directory. An archive left without it cannot be opened.
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The most memory this process has held at once, in MB.
qint64 peakMemoryMb()
{
    // On Linux ru_maxrss is in KB, so 204800 becomes 200 MB. It is a high-water mark that never
    // falls during the process, so tests that ran earlier count as well.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs the read and gives the text of the AppError that ended it, or an empty string when it ran
// through. Exceptions of other types pass on to the caller.
QString readError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// Tests the spreadsheet readers and the xlsx writer with four kinds of input: files saved by
// LibreOffice, a workbook zipped from loose parts, workbooks crafted from XML strings and files
// the writer makes. Most reads go through readAll(), so each also checks that the two ways of
// keeping texts agree. The tests share one temporary directory and stay apart by file name, while
// the data rows of one test use the same path again.
class SheetsTest : public QObject {
    Q_OBJECT
private slots:
    void readsFilesOfLibreOffice_data();
    void readsFilesOfLibreOffice();
    void readsEveryKindOfXlsxCell();
    void refusesWhatIsNoSpreadsheet_data();
    void refusesWhatIsNoSpreadsheet();
    void writtenTextComesBackUnchanged_data();
    void writtenTextComesBackUnchanged();
    void refusesTextTooLongForACell_data();
    void refusesTextTooLongForACell();
    void hostileWorkbookEndsInAMessage_data();
    void hostileWorkbookEndsInAMessage();
    void sheetEdgesAreRead();
    void rowLengthCountsCharactersNotBytes_data();
    void rowLengthCountsCharactersNotBytes();
    void cellsOfHandWrittenXml_data();
    void cellsOfHandWrittenXml();
    void inflatedSizeIsCappedAsItInflates();

private:
    QTemporaryDir m_dir;
};

// The same sheet saved by LibreOffice in both formats: shared strings in runs, date styles,
// empty cells, a row left out, and a second worksheet that is not read.
void SheetsTest::readsFilesOfLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    // FIXTURES has to be a string literal, since it is joined to the file name at compile time.
    QTest::newRow("xlsx") << QStringLiteral(FIXTURES "/typed.xlsx");
    QTest::newRow("xls") << QStringLiteral(FIXTURES "/typed.xls");
}

void SheetsTest::readsFilesOfLibreOffice()
{
    QFETCH(QString, file);
    const auto rows = readAll(file);
    // Row 4 is the one left out of the sheet, so it has no key.
    QCOMPARE(rows.keys(), (QList<int>{1, 2, 3, 5}));
    QCOMPARE(rows[1].value(5), QVariant(QStringLiteral("文字")));
    // The empty cell keeps its place as an invalid QVariant. Without it the text in the sixth
    // column would move to the fifth.
    const Cells second{QStringLiteral("鲁A12345"), QDate(2005, 3, 1), 12.5, 1.0, QVariant(),
                       QStringLiteral("第一行\n第二行")};
    QCOMPARE(rows[2], second);
    QCOMPARE(rows[3].value(1), QVariant(QDate(2010, 12, 31)));
    // A zero must come back as a number and not be taken for an empty cell.
    QCOMPARE(rows[3].value(3), QVariant(0.0));
    QCOMPARE(rows[5], Cells{QStringLiteral("末行")});
    // The hint reaches to the last row, counting the gap: 5, although only four rows hold cells.
    QCOMPARE(SheetReader::open(file)->rowCountHint(), 5);
}

// A workbook as other writers make it: first sheet not named sheet1, absolute and relative
// targets, inline strings, booleans, formula results, errors, escaped characters, phonetic hints,
// cells and rows without references, custom and built-in date formats, the 1904 date system.
void SheetsTest::readsEveryKindOfXlsxCell()
{
    const QString path = m_dir.filePath(QStringLiteral("kinds.xlsx"));
    zipFolder(QStringLiteral(FIXTURES "/kinds"), path);
    const auto rows = readAll(path);
    QCOMPARE(rows.keys(), (QList<int>{2, 3, 9}));
    // The single space must survive untrimmed, the boolean stays a bool, and a formula's error
    // arrives as its text.
    QCOMPARE(rows[2], (Cells{QStringLiteral("鲁A 1"), QStringLiteral(" "), true, QVariant(), QStringLiteral("算出"),
                             QStringLiteral("#N/A")}));
    // In the 1904 system serial 0 is 1 January 1904, so noon on 2 January is serial 1.5. A serial
    // with a fraction becomes a QDateTime, a whole one a QDate. The literal _x0041_ in the last
    // text must not turn into A.
    QCOMPARE(rows[3], (Cells{QVariant(), QDate(1904, 1, 1), QDateTime(QDate(1904, 1, 2), QTime(12, 0)), 3.0,
                             QStringLiteral("a\r_x0041_b")}));
    QCOMPARE(rows[9], (Cells{QVariant(), QDate(2005, 3, 1)}));
}

void SheetsTest::refusesWhatIsNoSpreadsheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray xlsx = fileBytes(QStringLiteral(FIXTURES "/typed.xlsx"));
    const QByteArray xls = fileBytes(QStringLiteral(FIXTURES "/typed.xls"));
    QTest::newRow("text file") << "notes.xlsx" << QByteArray("车号,自编号\n鲁A1,1\n");
    QTest::newRow("empty file") << "empty.xls" << QByteArray();
    QTest::newRow("xlsx cut short") << "cut.xlsx" << xlsx.left(xlsx.size() / 2);
    // A zip's end record takes 22 bytes when it has no comment, so dropping 30 bytes removes it
    // while nearly all of the sheet's data is still there.
    QTest::newRow("xlsx lacking its end") << "end.xlsx" << xlsx.left(xlsx.size() - 30);
    QTest::newRow("xls cut short") << "cut.xls" << xls.left(xls.size() / 2);
}

// Each damage ends in an AppError with a message, never in a crash or a silent empty sheet.
void SheetsTest::refusesWhatIsNoSpreadsheet()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    writeBytes(path, bytes);
    try {
        readAll(path);
        QFAIL("a damaged file was read without complaint");
    } catch (const AppError& e) {
        // Accepts either wording, “cannot” or “is not”, because the damage may be noticed when the
        // file type is recognised or later in the read.
        QVERIFY2(e.text().contains(QStringLiteral("无法")) || e.text().contains(QStringLiteral("不是")), qPrintable(e.text()));
    }
}

// A cell written as text, or as its UTF-8 bytes (a stored value handed on as it is).
void addRowTo(XlsxSheetWriter& writer, const QStringList& row, bool asUtf8)
{
    // addRow() writes and closes a whole row, whereas cells added one at a time need endRow()
    // after the last.
    if (!asUtf8) {
        writer.addRow(row);
        return;
    }
    for (int c = 0; c < row.size(); ++c)
        writer.addUtf8Cell(c, row[c].toUtf8());
    writer.endRow();
}

void SheetsTest::writtenTextComesBackUnchanged_data()
{
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("texts") << false;
    QTest::newRow("UTF-8 bytes") << true;
}

void SheetsTest::writtenTextComesBackUnchanged()
{
    QFETCH(bool, asUtf8);
    const QString path = m_dir.filePath(QStringLiteral("written.xlsx"));
    // Each row holds something XML would change or forbid: a null text between two others,
    // carriage returns that XML turns into line feeds, a lone space, text that looks like an
    // escape, and the control character U+0001. The last text is exactly at the cell limit,
    // counted in characters although each takes three bytes in UTF-8.
    const QList<QStringList> written{
        {QStringLiteral("车号"), QStringLiteral("备注")},
        {QStringLiteral("鲁A12345"), QString(), QStringLiteral("{\\rtf1\\ansi\r\n\\par 安全}\r\n")},
        {QStringLiteral(" "), QStringLiteral("_x0041_ _x00"), QString(QChar(1)) + QStringLiteral("\t<&>\"")},
        {QString(XlsxSheetWriter::maxCellLength, QChar(u'字'))},
    };
    {
        // The writer lives in this block, so it is gone before readAll() opens the file.
        XlsxSheetWriter writer(path, QStringLiteral("车辆档案"));
        for (const QStringList& row : written)
            addRowTo(writer, row, asUtf8);
        // Bytes that are no UTF-8 come back as their text shows them.
        if (asUtf8) {
            // The literal is split because a hex escape swallows every hex digit after it: written
            // in one piece, \x81A would be read as a single escape.
            writer.addUtf8Cell(0, QByteArrayView("\xE9\xB2\x81" "A\xFF" "1"));
            writer.endRow();
        }
        writer.finish();
    }
    const auto rows = readAll(path);
    QCOMPARE(rows.size(), written.size() + (asUtf8 ? 1 : 0));
    // Sheet rows count from 1 and the list from 0, hence r + 1. The comparison is by text, which
    // cannot tell an empty cell from an empty string; the check after the loop does that.
    for (int r = 0; r < written.size(); ++r)
        for (int c = 0; c < written[r].size(); ++c)
            QCOMPARE(rows[r + 1].value(c).toString(), written[r][c]);
    QVERIFY(rows[2].value(1).isNull());
    if (asUtf8)
        QCOMPARE(rows[written.size() + 1].value(0).toString(), QString::fromUtf8("\xE9\xB2\x81" "A\xFF" "1"));
}

void SheetsTest::refusesTextTooLongForACell_data()
{
    writtenTextComesBackUnchanged_data();
}

void SheetsTest::refusesTextTooLongForACell()
{
    QFETCH(bool, asUtf8);
    const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
    XlsxSheetWriter writer(path, QStringLiteral("车辆档案"));
    // The first row puts the overlong text in row 2, column 2, which the message must name as B2.
    writer.addRow({QStringLiteral("车号")});
    try {
        addRowTo(writer, {QStringLiteral("鲁A1"), QString(XlsxSheetWriter::maxCellLength + 1, QChar(u'x'))}, asUtf8);
        QFAIL("an overlong text was accepted");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("第 2 行第 2 列（B2）")), qPrintable(e.text()));
    }
    // The writer still exists here, unfinished: nothing may stand under the target name at this
    // point.
    QVERIFY(!QFile::exists(path));
}

void SheetsTest::hostileWorkbookEndsInAMessage_data()
{
    QTest::addColumn<QList<CraftedPart>>("parts");
    QTest::addColumn<QString>("message");
    const auto sheet = [](const QByteArray& rows) { return QList<CraftedPart>{craftedSheet(rows)}; };
    // A sound row placed ahead of some of the faulty ones, so the refusal has to come in the
    // middle of a read.
    const QByteArray row1 = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    QTest::newRow("column far past XFD") << sheet(row1 + "<row r=\"2\"><c r=\"ZZZZZZ2\"><v>1</v></c></row>")
                                         << "第 2 行的单元格引用“ZZZZZZ2”无效或超出 Excel 的范围";
    // XFE is the first column past the edge: 24 × 676 + 6 × 26 + 5 = 16385, one more than XFD.
    QTest::newRow("column XFE") << sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << "“XFE1”无效";
    QTest::newRow("cell row past the sheet") << sheet("<row r=\"1\"><c r=\"A99999999999\"><v>1</v></c></row>")
                                             << "“A99999999999”无效";
    // 4294967297 is 2^32 + 1, which cut to 32 bits would pass as row 1.
    QTest::newRow("row number overflowing an int") << sheet(row1 + "<row r=\"4294967297\"/>") << "行号“4294967297”无效";
    // Cells without a reference are numbered by position, so the limit has to hold for counted
    // columns as well as for named ones.
    QTest::newRow("cells without references past XFD")
        << QList<CraftedPart>{craftedSheet("<row>", "<c><v>1</v></c>", 20000, "</row>")} << "超过 Excel 的 16384 列";
    QTest::newRow("tens of millions of empty rows")
        << QList<CraftedPart>{craftedSheet({}, "<row/>", 30000000)} << "工作表超过 Excel 的 1048576 行";
    // The row number never goes past the limit here, so the rows themselves must be counted too.
    QTest::newRow("tens of millions of rows of one number")
        << QList<CraftedPart>{craftedSheet({}, "<row r=\"7\"/>", 30000000)} << "工作表超过 Excel 的 1048576 行";
    QTest::newRow("one cell of 300 MB")
        << QList<CraftedPart>{craftedSheet("<row><c t=\"inlineStr\"><is><t>", "A", qint64(300) << 20, "</t></is></c></row>")}
        << "第 1 行第 1 列（A1）的文字超过单元格的上限 32767 个字符";
    // Each entry is 17 bytes, and 20,000,000 of them make 340 MB.
    QTest::newRow("shared strings of 340 MB")
        << QList<CraftedPart>{craftedSheet(row1),
                              {QStringLiteral("xl/sharedStrings.xml"), "<sst>", "<si><t>x</t></si>", 20000000, "</sst>"}}
        << "共享文字已损坏：共享文字超过";
    QTest::newRow("attribute of 300 MB")
        << QList<CraftedPart>{craftedSheet("<row r=\"", "1", qint64(300) << 20, "\"/>")} << "已损坏";
    // The entity would expand to just 8 × 10 = 80 characters, so the refusal is for the DTD itself
    // and not for the size.
    QTest::newRow("entity expansion")
        << QList<CraftedPart>{{QStringLiteral("xl/worksheets/sheet1.xml"),
                               "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                               "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
                               "</sheetData></worksheet>"}}
        << "DTD";
    // The table holds one string, so index 1 is already past it. The declared count of two
    // thousand million must not decide how much memory is reserved.
    QTest::newRow("shared string index past the table")
        << QList<CraftedPart>{craftedSheet("<row><c t=\"s\"><v>1</v></c></row>"),
                              {QStringLiteral("xl/sharedStrings.xml"), "<sst uniqueCount=\"2000000000\"><si><t>x</t></si></sst>"}}
        << "第 1 行第 1 列（A1）引用了不存在的共享文字";
}

// Crafted files that once took gigabytes or crashed: each ends in a Chinese message naming the
// place, without the memory the file asks for.
void SheetsTest::hostileWorkbookEndsInAMessage()
{
    QFETCH(QList<CraftedPart>, parts);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("hostile.xlsx"));
    QFile::remove(path);
    QVERIFY(writeCraftedWorkbook(path, parts));
    // The shift binds tighter than the comparison, so the bound is 2097152 bytes.
    QVERIFY2(QFileInfo(path).size() < 2 << 20, "the fixture stays small");
    const QString error = readError([&] { readAll(path); });
    QVERIFY2(error.contains(message), qPrintable(error));
    // Also rules out readAll()'s own complaint that the two ways disagree, which starts with other
    // words.
    QVERIFY2(error.startsWith(QStringLiteral("无法读取电子表格文件")), qPrintable(error));
    // The bound lies below the 300 MB of the largest single texts, so holding one whole would
    // break it. The peak covers everything the process has done so far.
    QVERIFY2(peakMemoryMb() < 200, qPrintable(QStringLiteral("peak memory %1 MB").arg(peakMemoryMb())));
}

// The last column and row of Excel's sheet are still read, from a file and from memory alike.
void SheetsTest::sheetEdgesAreRead()
{
    const QString path = m_dir.filePath(QStringLiteral("edges.xlsx"));
    QFile::remove(path);
    QVERIFY(writeCraftedWorkbook(path, {craftedSheet("<row r=\"1\"><c r=\"XFD1\"><v>7</v></c></row>"
                                                     "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>末</t></is></c></row>")}));
    const auto rows = readAll(path);
    QCOMPARE(rows.keys(), (QList<int>{1, 1048576}));
    // One cell in XFD1 makes the row 16384 cells long, with empty ones before it. The million rows
    // between the two in the file are not filled in.
    QCOMPARE(rows[1].size(), 16384);
    QCOMPARE(rows[1].last(), QVariant(7.0));
    QCOMPARE(rows[1048576], Cells{QStringLiteral("末")});

    XlsxSheetReader fromMemory(fileBytes(path), QStringLiteral("edges"));
    SheetRow row;
    QVERIFY(fromMemory.nextRow(row));
    QCOMPARE(row.cell(16383), QVariant(7.0));
}

// A row's texts are limited by their characters as a QString counts them, whether they are read
// as QStrings or kept as UTF-8 (one to four bytes a character, a character beyond U+FFFF counted
// twice), and whatever mix of the two a row holds.
void SheetsTest::rowLengthCountsCharactersNotBytes_data()
{
    QTest::addColumn<QStringList>("texts"); // of row 1's cells, as the XML holds them
    QTest::addColumn<bool>("refused");     // with a limit of 1,000 characters
    const auto cells = [](const QString& text, int count) { return QStringList(count, text); };
    QTest::newRow("ASCII at the limit") << cells(QString(100, u'a'), 10) << false;
    QTest::newRow("ASCII one past") << cells(QString(100, u'a'), 10) + QStringList{QStringLiteral("a")} << true;
    QTest::newRow("Chinese at the limit") << cells(QStringLiteral("字").repeated(100), 10) << false;
    QTest::newRow("Chinese one past") << cells(QStringLiteral("字").repeated(100), 10) + QStringList{QStringLiteral("字")} << true;
    // Each emoji counts twice in a QString, so 5 × 100 × 2 = 1000 characters, although its four
    // UTF-8 bytes apiece make 2000.
    QTest::newRow("beyond U+FFFF at the limit") << cells(QStringLiteral("😀").repeated(100), 5) << false;
    QTest::newRow("beyond U+FFFF one past") << cells(QStringLiteral("😀").repeated(100), 5) + QStringList{QStringLiteral("a")} << true;
    // An escaped character is read as a QString in either way.
    QTest::newRow("escaped text among Chinese at the limit")
        << cells(QStringLiteral("字").repeated(333), 3) + QStringList{QStringLiteral("_x0041_")} << false;
    // 3 × 333 = 999, and _x0041_a decodes to two characters, which gives 1001.
    QTest::newRow("escaped text among Chinese one past")
        << cells(QStringLiteral("字").repeated(333), 3) + QStringList{QStringLiteral("_x0041_a")} << true;
}

void SheetsTest::rowLengthCountsCharactersNotBytes()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, refused);
    QByteArray row = "<row r=\"1\">";
    // The texts go into the XML unescaped, so none of the data rows may hold < or &.
    for (const QString& text : texts)
        row += "<c t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
    const QString path = m_dir.filePath(QStringLiteral("longrow.xlsx"));
    QFile::remove(path);
    QVERIFY(writeCraftedWorkbook(path, {craftedSheet(row + "</row>")}));
    XlsxSheetReader::Limits limits;
    limits.maxRowLength = 1000;
    for (const bool textsAsUtf8 : {false, true}) {
        XlsxSheetReader reader(path, limits);
        if (textsAsUtf8)
            reader.keepTextsAsUtf8();
        SheetRow read;
        const QString error = readError([&] { reader.nextRow(read); });
        // Compared with the flag and not merely asserted, so a refusal at exactly 1000 characters
        // fails as well.
        QCOMPARE(error.contains(QStringLiteral("第 1 行的文字超过 1000 个字符")), refused);
        // The escaped text at the limit is read as the single character A; every other last text
        // keeps its own length.
        if (!refused)
            QCOMPARE(read.cell(texts.size() - 1).toString().size(), texts.last().startsWith(u'_') ? 1 : texts.last().size());
    }
}

// XML as other writers or a hand may write it gives the cells it means.
void SheetsTest::cellsOfHandWrittenXml_data()
{
    // Holds what follows the opening row tag, so each entry must close the row itself.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<Cells>("cells"); // of row 1
    const QByteArray inlineText = "<c r=\"A1\" t=\"inlineStr\"><is><t>";
    QTest::newRow("entities and character references")
        << inlineText + "&lt;鲁&amp;A&gt; &quot;&apos;&#x4E2D;&#25991;</t></is></c></row>" << Cells{QStringLiteral("<鲁&A> \"'中文")};
    // B1 comes before A1 in the XML, yet each value lands in its own column, and the spaces around
    // the number are dropped.
    QTest::newRow("attributes in any order and quoting")
        << QByteArray("<c t='s' r='B1' s=\"0\"><v>1</v></c><c\n  r = \"A1\"><v> 2.5 </v></c></row>") << Cells{2.5, QStringLiteral("乙")};
    // The last cell has no reference and follows C1, so it becomes D1. A shared string cell
    // without a value is empty and does not fall back to string 0.
    QTest::newRow("empty cells") << QByteArray("<c r=\"A1\"/><c r=\"B1\"><v/></c><c r=\"C1\" t=\"s\"></c><c><v>3</v></c></row>")
                                 << Cells{QVariant(), QVariant(), QVariant(), 3.0};
    // XML turns \r\n into \n, and the CDATA content is text, not a nested cell.
    QTest::newRow("inline string in runs, CDATA, line ends")
        << inlineText + "a</t></is></c><c t=\"inlineStr\"><is><r><t>b\r\n</t></r><r><t><![CDATA[<c>]]></t></r></is></c></row>"
        << Cells{QStringLiteral("a"), QStringLiteral("b\n<c>")};
    QTest::newRow("shared string in runs with a phonetic hint")
        << QByteArray("<c t=\"s\"><v>0</v></c></row>") << Cells{QStringLiteral("甲 &1")};
    QTest::newRow("prefixed names") << QByteArray("<x:c xmlns:x=\"urn:x\" x:r=\"B1\"><x:v>4</x:v></x:c></row>") << Cells{QVariant(), 4.0};
}

void SheetsTest::cellsOfHandWrittenXml()
{
    QFETCH(QByteArray, rows);
    QFETCH(Cells, cells);
    const QString path = m_dir.filePath(QStringLiteral("handwritten.xlsx"));
    QFile::remove(path);
    // String 0 is made of two runs around a phonetic hint that must not show; string 1 is plain.
    QVERIFY(writeCraftedWorkbook(
        path, {craftedSheet("<row r=\"1\">" + rows),
               {QStringLiteral("xl/sharedStrings.xml"),
                "<sst><si><r><t>甲</t></r><rPh><t>コウ</t></rPh><r><t xml:space=\"preserve\"> &amp;1</t></r></si><si><t>乙</t></si></sst>"}}));
    QCOMPARE(readAll(path).value(1), cells);
}

// A part that inflates past the cap ends the read, whatever the zip says of its size.
void SheetsTest::inflatedSizeIsCappedAsItInflates()
{
    const QString path = m_dir.filePath(QStringLiteral("capped.xlsx"));
    QFile::remove(path);
    QByteArray rows;
    // Every row is over 60 bytes, so the part comes to more than 1.2 MB against a cap of 262144
    // bytes.
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>鲁A" + QByteArray::number(r * 7919)
                + "</t></is></c></row>";
    QVERIFY(writeCraftedWorkbook(path, {craftedSheet(rows)}));
    XlsxSheetReader::Limits limits;
    limits.zip.maxEntrySize = 256 * 1024;
    const QString error = readError([&] {
        // Built inside the lambda, so a refusal counts whether the constructor or a later
        // nextRow() raises it.
        XlsxSheetReader reader(fileBytes(path), QStringLiteral("capped.xlsx"), limits);
        SheetRow row;
        while (reader.nextRow(row)) {
        }
    });
    QVERIFY2(error.contains(QStringLiteral("解压后超过")), qPrintable(error));
    // The same file reads whole under the default limits, so the lowered cap alone caused the
    // refusal.
    QCOMPARE(readAll(path).size(), 20000);
}

QTEST_GUILESS_MAIN(SheetsTest)
#include "tst_sheets.moc"
