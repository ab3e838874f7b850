// SPDX-License-Identifier: GPL-2.0-or-later
#include "rtf.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Checks an RTF reader and writer against QTextDocument: hand-written snippets, word processor
// files and damaged input go through Rtf::read, and a document built by fillNotes goes through
// Rtf::write and back. The helpers turn a document into plain strings (paragraph text, alignment
// letters, a short list of character formatting), so that a failed comparison can print what
// differs. A test with a matching _data function runs once per row and builds a fresh document
// each time. Formatting is compared only as far as look and alignmentLetter report it, so a
// further property has to be added there before these tests can notice its loss.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(RTF_FIXTURES "/") + name);
    // qFatal ends the whole program, because an unopened file would otherwise give empty bytes and
    // the tests would fail far from the cause.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A QTextDocument has at least one block, so an empty document gives a list with one empty string,
// not an empty list. A line break inside a paragraph stays in its text as U+2028.
QStringList paragraphs(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out += b.text();
    return out;
}

// Used in place of toPlainText(), which turns U+2028 into a newline and a non-breaking space into
// a plain one, and so would hide the difference between a line break and a new paragraph. The
// newline stands between paragraphs: "a" followed by an empty paragraph gives "a\n".
QString plain(const QTextDocument& doc)
{
    return paragraphs(doc).join(QLatin1Char('\n'));
}

// Left is what remains after the other three, so a paragraph without a stored alignment and one
// set to the left both give L.
QChar alignmentLetter(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QLatin1Char('C');
    if (a & Qt::AlignRight)
        return QLatin1Char('R');
    if (a & Qt::AlignJustify)
        return QLatin1Char('J');
    return QLatin1Char('L');
}

// One letter per paragraph, so the length checks the number of paragraphs as well: CLL is a
// centred paragraph and two left ones.
QString alignments(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out += alignmentLetter(b.blockFormat().alignment());
    return out;
}

// The formatting a reader of the notes sees, as short words: "b i u 16pt #ff0000 f:Arial".
QString look(const QTextCharFormat& f)
{
    QStringList parts;
    // An unset weight counts as normal, so both "not bold" and "never set" leave the word out; the
    // same holds for italic and underline, which are read by value.
    if (f.fontWeight() >= QFont::DemiBold)
        parts += QStringLiteral("b");
    if (f.fontItalic())
        parts += QStringLiteral("i");
    if (f.fontUnderline())
        parts += QStringLiteral("u");
    // Size and colour are asked for by property, since the getters return a default when nothing
    // is stored. Black set on purpose therefore shows as #000000, while an unset colour shows
    // nothing.
    if (f.hasProperty(QTextFormat::FontPointSize))
        parts += QString::number(f.fontPointSize()) + QStringLiteral("pt");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts += f.foreground().color().name();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        parts += QStringLiteral("f:") + families.join(QLatin1Char(','));
    return parts.join(QLatin1Char(' '));
}

// The look of the first character of the last occurrence of `piece`.
QString lookOf(const QTextDocument& doc, const QString& piece)
{
    // The search runs backward from the end, so a repeated piece can be told from a longer one. In
    // 中文中文 the piece 中文 is found at position 2, but 中文中 only at 0, which lets two rows look at
    // differently formatted halves.
    const QTextCursor found = doc.find(piece, doc.characterCount(), QTextDocument::FindBackward);
    if (found.isNull())
        return QStringLiteral("(not found)");
    // QTextCursor takes a non-const document. The cast does no harm here because the cursor only
    // moves and reads.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // start: for a piece at position 0 it stands at 1 and reads character 0.
    c.setPosition(found.selectionStart() + 1);
    return look(c.charFormat());
}

// Every paragraph as its alignment and its runs of equal look.
QStringList describe(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = alignmentLetter(b.blockFormat().alignment());
        // An empty paragraph has no fragments and is described by its letter alone. The
        // two-argument arg() replaces both markers in one pass, so a percent sign and digit in the
        // text are not replaced again. The title of fillNotes becomes "C [车辆安全情况|b 16pt]".
        for (auto it = b.begin(); !it.atEnd(); ++it)
            line += QStringLiteral(" [%1|%2]").arg(it.fragment().text(), look(it.fragment().charFormat()));
        out += line;
    }
    return out;
}

// Zero points, an invalid colour and an empty family leave the property unset instead of storing a
// default, and look then omits them. Italic and underline are stored even when false, which look
// shows no differently from unset.
QTextCharFormat format(bool bold, bool italic, bool underline, double points = 0, const QColor& color = {},
                       const QString& family = {})
{
    QTextCharFormat f;
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (points > 0)
        f.setFontPointSize(points);
    if (color.isValid())
        f.setForeground(color);
    if (!family.isEmpty())
        f.setFontFamilies({family});
    return f;
}

QTextBlockFormat aligned(Qt::Alignment a)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    return f;
}

// Notes as a user formats them: every property the writer keeps, Chinese, Latin, RTF's own
// special characters and characters GBK does not have.
void fillNotes(QTextDocument& doc)
{
    QTextCursor c(&doc);
    // A new document already has one block, so the first paragraph is formatted in place;
    // inserting a block here would leave an empty paragraph above the title.
    c.setBlockFormat(aligned(Qt::AlignHCenter));
    c.insertText(QStringLiteral("车辆安全情况"), format(true, false, false, 16));
    // Both formats are passed explicitly, because insertBlock() without arguments would carry the
    // centring and the bold 16pt on into this paragraph.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("2005年3月1日\t"), QTextCharFormat());
    c.insertText(QStringLiteral("年检合格"), format(false, true, false));
    c.insertText(QStringLiteral("，"), QTextCharFormat());
    c.insertText(QStringLiteral("无事故"), format(false, false, true, 0, Qt::red));
    c.insertBlock(aligned(Qt::AlignRight), QTextCharFormat());
    // Braces and the backslash are RTF syntax, so this run comes back intact only if the writer
    // escapes them.
    c.insertText(QStringLiteral("Latin {braces} \\ back"), format(true, true, true, 9, Qt::blue, QStringLiteral("Arial")));
    // The leading U+2028 breaks the line without ending the right-aligned paragraph. The size 10.5
    // is a half-point value, which RTF holds exactly because it counts sizes in half points, here
    // 21.
    c.insertText(QStringLiteral("\u2028한국어 😀 €\u00A0end"), format(false, false, false, 10.5, QColor(1, 2, 3)));
    // This paragraph stays empty, so its alignment has no text to hang on and must survive by
    // itself. The document ends up with five paragraphs, aligned C, L, R, J and L.
    c.insertBlock(aligned(Qt::AlignJustify), QTextCharFormat());
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("最后"), QTextCharFormat());
}

} // namespace

// Qt Test finds the slots by name and pairs each test with the slot of the same name plus _data,
// so the two have to be renamed together. The names of the addColumn calls must likewise match
// those in QFETCH, in type as well.
class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void readsWordProcessorFiles_data();
    void readsWordProcessorFiles();
    void readsWordProcessorFormatting_data();
    void readsWordProcessorFormatting();
    void readsSyntax_data();
    void readsSyntax();
    void showsWhatBrokenRtfHolds_data();
    void showsWhatBrokenRtfHolds();
    void survivesTruncationAndGarbage();
    void replacesContentAndLeavesNoUndo();
    void roundTripKeepsTextAndFormatting();
    void roundTripKeepsText_data();
    void roundTripKeepsText();
    void writesRtfForOldReaders();
    void recognisesRtf_data();
    void recognisesRtf();
    void loadsStoredFields_data();
    void loadsStoredFields();
    void savedFieldLoadsBack();
    void libreOfficeReadsWrittenRtf();
};

void TestRtf::readsWordProcessorFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("alignment");

    // The third entry holds a line break as U+2028 inside one paragraph, which is why three
    // entries go with three letters although the text shows four lines.
    QTest::newRow("WordPad, GBK escapes") << "wordpad_gbk.rtf"
        << QStringList{"车辆安全情况", "2005年3月1日\t年检合格", "超速 Speeding\u2028让行"} << "CLL";
    QTest::newRow("Word, \\uN and skipped destinations") << "word_unicode.rtf"
        << QStringList{"中文中文", "link\u00A0{x}\\ 😀 café 한“q”"} << "LL";
    QTest::newRow("LibreOffice") << "libreoffice_notes.rtf"
        << QStringList{"安全情况", "2005年3月1日 年检合格，无事故。", "大字 红色警告\u2028plain ASCII text.",
                       "€ 欧元 & Ω"}
        << "CLLL";
}

void TestRtf::readsWordProcessorFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, alignment);

    QTextDocument doc;
    Rtf::read(fixture(file), doc);
    // The text comes first: a failed QCOMPARE leaves the function, and alignments would mean
    // little if the paragraphs were split differently.
    QCOMPARE(paragraphs(doc), expected);
    QCOMPARE(alignments(doc), alignment);
}

void TestRtf::readsWordProcessorFormatting_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("expected");

    QTest::newRow("WordPad bold title") << "wordpad_gbk.rtf" << "车辆安全情况" << "b 16pt f:宋体";
    QTest::newRow("WordPad plain") << "wordpad_gbk.rtf" << "年检合格" << "10pt f:宋体";
    QTest::newRow("WordPad red underline") << "wordpad_gbk.rtf" << "超速" << "u 10pt #ff0000 f:宋体";
    QTest::newRow("WordPad Arial italic") << "wordpad_gbk.rtf" << "Speeding" << "i 12pt f:Arial";
    QTest::newRow("WordPad blue after line break") << "wordpad_gbk.rtf" << "让行" << "10pt #0000ff f:宋体";
    // This row and the next look at the two halves of 中文中文: the longer piece matches only at the
    // start, the shorter one is found at its second occurrence, where the text is bold and no
    // family is set.
    QTest::newRow("Word East Asian font") << "word_unicode.rtf" << "中文中" << "12pt f:宋体";
    QTest::newRow("Word bold \\uN") << "word_unicode.rtf" << "中文" << "b 12pt";
    QTest::newRow("Word field result") << "word_unicode.rtf" << "link" << "u 12pt #0563c1 f:宋体";
    QTest::newRow("LibreOffice East Asian bold") << "libreoffice_notes.rtf" << "安全情况" << "b";
    QTest::newRow("LibreOffice italic") << "libreoffice_notes.rtf" << "年检合格" << "i";
    QTest::newRow("LibreOffice underline") << "libreoffice_notes.rtf" << "无事故" << "u";
    QTest::newRow("LibreOffice East Asian size") << "libreoffice_notes.rtf" << "大字" << "16pt";
    QTest::newRow("LibreOffice colour") << "libreoffice_notes.rtf" << "红色警告" << "#ff0000";
    // An empty expectation is a full check: it demands that no size, colour or family be stored
    // and that the text be neither bold, italic nor underlined.
    QTest::newRow("LibreOffice plain") << "libreoffice_notes.rtf" << "plain" << "";
}

void TestRtf::readsWordProcessorFormatting()
{
    QFETCH(QString, file);
    QFETCH(QString, piece);
    QFETCH(QString, expected);

    QTextDocument doc;
    Rtf::read(fixture(file), doc);
    QCOMPARE(lookOf(doc, piece), expected);
}

void TestRtf::readsSyntax_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("escaped braces and backslash") << QByteArray(R"({\rtf1 a\{b\}c\\d})") << "a{b}c\\d";
    QTest::newRow("tab, line, non-breaking space") << QByteArray(R"({\rtf1 a\tab b\line c\~d})")
                                                   << "a\tb\u2028c\u00A0d";
    QTest::newRow("quotes and dashes") << QByteArray(R"({\rtf1 \lquote\rquote\ldblquote\rdblquote\emdash\endash})")
                                       << "‘’“”—–";
    // Without \ansicpg or a font table the bytes are read as GBK, where d6 d0 is 中 and ce c4 is 文.
    QTest::newRow("GBK by default") << QByteArray(R"({\rtf1 \'d6\'d0\'ce\'c4})") << "中文";
    // The line break falls between the lead and the trail byte; it must be ignored without
    // flushing the half character.
    QTest::newRow("GBK pair across a source line break") << QByteArray("{\\rtf1 \\'d6\r\n\\'d0}") << "中";
    QTest::newRow("raw GBK bytes") << QByteArray("{\\rtf1 \xd6\xd0}") << "中";
    QTest::newRow("ansicpg 1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 caf\'e9})") << "café";
    // A font's charset wins over \ansicpg: \f0 reads e9 as é and \f1 reads a4 a4 as Big5 中. Font
    // \f2 is not in the table, so d6 d0 falls back to code page 936 and gives 中 too.
    QTest::newRow("fcharset chooses the code page")
        << QByteArray(R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset136 MingLiU;}})"
                      R"(\f0 caf\'e9 \f1\'a4\'a4 \f2\'d6\'d0})")
        << "café 中 中";
    QTest::newRow("\\u with one fallback character") << QByteArray(R"({\rtf1 \u20013?\u25991?})") << "中文";
    // Each hex escape counts as one fallback character. The space after them ends no control word
    // and therefore stays in the text.
    QTest::newRow("\\uc2 skips both escapes") << QByteArray(R"({\rtf1\uc2\u20013\'d6\'d0 x})") << "中 x";
    QTest::newRow("\\uc0 skips nothing") << QByteArray(R"({\rtf1\uc0\u20013 x})") << "中x";
    // A control word counts as one fallback character together with the space that ends it, so the
    // quote appears once and x follows directly.
    QTest::newRow("fallback may be a control word") << QByteArray(R"({\rtf1 \u8220\ldblquote x})") << "“x";
    // The count of 2 belongs to the inner group. After its closing brace the count is 1 again, and
    // only the question mark is skipped.
    QTest::newRow("\\uc ends with its group") << QByteArray(R"({\rtf1{\uc2\u20013\'d6\'d0}\u25991?})") << "中文";
    QTest::newRow("skipping stops at a group") << QByteArray(R"({\rtf1\uc3\u20013{x}})") << "中x";
    QTest::newRow("negative \\u, surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?\u-10916?})") << "😀한";
    QTest::newRow("unknown \\* destination") << QByteArray(R"({\rtf1 a{\*\unknown b{c}}d})") << "ad";
    QTest::newRow("info, stylesheet, picture")
        << QByteArray(R"({\rtf1{\info{\title t}}{\stylesheet{\s0 Normal;}}{\pict\wmetafile8 0102}a})") << "a";
    // The three braces after \bin3 are data and close nothing. The b still belongs to the picture,
    // whose group ends at the next brace, so only a and c are shown.
    QTest::newRow("braces inside \\bin data") << QByteArray(R"({\rtf1 a{\pict\bin3 }}}b}c})") << "ac";
    QTest::newRow("field shows its result") << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK x}{\fldrslt link}}})")
                                            << "link";
    QTest::newRow("paragraph marks") << QByteArray(R"({\rtf1 a\par b\par})") << "a\nb";
    // The final \par ends the last paragraph and opens no new one. Of two marks the first
    // therefore ends a and the second ends an empty paragraph.
    QTest::newRow("an empty last paragraph") << QByteArray(R"({\rtf1 a\par\par})") << "a\n";
    QTest::newRow("backslash before a line break") << QByteArray("{\\rtf1 a\\\nb}") << "a\nb";
    QTest::newRow("source line breaks are not text") << QByteArray("{\\rtf1 a\r\nb}") << "ab";
    QTest::newRow("text after the document") << QByteArray(R"({\rtf1 a}b)") << "a";
    QTest::newRow("control characters are no text") << QByteArray("{\\rtf1 a\x14" "b\\u20?c\\'07d\\u-4?}") << "abcd";
    QTest::newRow("symbols in the font table belong to the font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 A\\~B\\_C\\\nD;}}\\f0 x}") << "x";
}

void TestRtf::readsSyntax()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);

    QTextDocument doc;
    Rtf::read(rtf, doc);
    QCOMPARE(plain(doc), expected);
}

void TestRtf::showsWhatBrokenRtfHolds_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cut inside a group") << QByteArray(R"({\rtf1 Hello {\b wor)") << "Hello wor";
    QTest::newRow("cut inside an escape") << QByteArray(R"({\rtf1 a\'d)") << "a";
    // The lone lead byte d6 is shown as U+FFFD, whereas the half escape in the row above leaves
    // nothing.
    QTest::newRow("cut after a lead byte") << QByteArray(R"({\rtf1 a\'d6)") << "a\uFFFD";
    QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("cut inside the font table") << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset134 \'cb)") << "";
    QTest::newRow("too many closing braces") << QByteArray(R"({\rtf1 a}}}b)") << "a";
    QTest::newRow("unclosed groups") << QByteArray(R"({\rtf1 a{{{b)") << "ab";
    // Only the escape mark is dropped; the two characters that are not hex digits stay as text.
    QTest::newRow("bad hex escape") << QByteArray(R"({\rtf1 a\'zzb})") << "azzb";
    QTest::newRow("absurd numbers") << QByteArray(R"({\rtf1\fs99999999999999\cf99999\u99999999 x\uc-5 y\bin-3 z})")
                                    << "yz";
    QTest::newRow("colour table without terminator") << QByteArray(R"({\rtf1{\colortbl\red255}\cf1 x})") << "x";
    // One group per brace, 100000 deep: a reader that called itself for each group could run out
    // of stack.
    QTest::newRow("deep nesting") << QByteArray(100000, '{') + "x" << "x";
    QTest::newRow("empty") << QByteArray() << "";
    // The reader accepts bytes without an RTF header; deciding whether something is RTF is tested
    // apart, in recognisesRtf.
    QTest::newRow("not RTF at all") << QByteArray("plain words") << "plain words";
}

void TestRtf::showsWhatBrokenRtfHolds()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);

    QTextDocument doc;
    Rtf::read(rtf, doc);
    QCOMPARE(plain(doc), expected);
}

void TestRtf::survivesTruncationAndGarbage()
{
    const QByteArray samples[] = {fixture("wordpad_gbk.rtf"), fixture("word_unicode.rtf"),
                                  fixture("libreoffice_notes.rtf")};
    const QByteArray noise = "{}\\'*;0 -9ab\xd6\xd0\x00\xff";
    // A fixed seed gives the same sequence on each run, so a crash can be repeated.
    QRandomGenerator random(20050301);
    for (const QByteArray& sample : samples) {
        // The cuts run from 0 to the full size inclusive, so the empty input and the whole file
        // are covered as well.
        for (qsizetype cut = 0; cut <= sample.size(); ++cut) {
            QTextDocument doc;
            Rtf::read(sample.left(cut), doc);
        }
        for (int round = 0; round < 300; ++round) {
            // Each round starts from an intact copy, so damage does not add up. Overwriting up to
            // eight bytes keeps the length, which makes this a different case from the cuts above.
            QByteArray mangled = sample;
            for (int n = 0; n < 8; ++n)
                mangled[random.bounded(int(mangled.size()))] = noise[random.bounded(int(noise.size()))];
            QTextDocument doc;
            Rtf::read(mangled, doc);
        }
    }
    // Reaching here without a crash or a hang is the test; the document stays usable.
    QTextDocument doc;
    // Two thirds of the file must still show the title and the start of the second paragraph: what
    // stands before the cut is kept.
    Rtf::read(samples[0].left(samples[0].size() * 2 / 3), doc);
    QVERIFY2(plain(doc).startsWith(QStringLiteral("车辆安全情况\n2005")), qPrintable(plain(doc)));
}

void TestRtf::replacesContentAndLeavesNoUndo()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old text"));
    // An edit through a cursor leaves an undo step and marks the document modified, so the last
    // two checks have something that read must clear.
    QTextCursor(&doc).insertText(QStringLiteral("typed "));
    Rtf::read(QByteArray(R"({\rtf1 new})"), doc);
    QCOMPARE(plain(doc), QStringLiteral("new"));
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());
}

void TestRtf::roundTripKeepsTextAndFormatting()
{
    QTextDocument notes;
    fillNotes(notes);
    QTextDocument back;
    // A mistake made alike in writing and reading would cancel out here; writesRtfForOldReaders
    // looks at the bytes themselves for that reason.
    Rtf::read(Rtf::write(notes), back);
    QCOMPARE(describe(back), describe(notes));
}

void TestRtf::roundTripKeepsText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    // Two newlines make three empty paragraphs, and an extra or missing \par at the end would
    // change the count.
    QTest::newRow("empty paragraphs") << "\n\n";
    QTest::newRow("trailing empty paragraph") << "a\n";
    QTest::newRow("RTF's own characters") << "a\\b{c}d;e";
    // RTF swallows one space after a control word as its delimiter, so a leading space is lost if
    // the writer lets it follow one directly.
    QTest::newRow("leading spaces and tabs") << "  \tx  ";
    QTest::newRow("Chinese with Latin") << "车主：张三 Zhang, 鲁A12345";
    QTest::newRow("GBK symbols") << "€ ￥ ①② —…“”";
    QTest::newRow("outside GBK") << "한국어 ₩ 😀 \U00020000";
}

void TestRtf::roundTripKeepsText()
{
    QFETCH(QString, text);

    QTextDocument doc;
    doc.setPlainText(text);
    QTextDocument back;
    Rtf::read(Rtf::write(doc), back);
    QCOMPARE(back.toPlainText(), text);
}

void TestRtf::writesRtfForOldReaders()
{
    QTextDocument notes;
    fillNotes(notes);
    const QByteArray rtf = Rtf::write(notes);

    // The four escaped bytes are 宋体 in GBK, the family the reading tests expect as well. The whole
    // header is compared, so a change in the order of its control words fails here.
    QVERIFY(rtf.startsWith(R"({\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;})"));
    QVERIFY(rtf.endsWith('}'));
    // The cast matters where char is signed: a byte such as d6 would be negative and pass the
    // comparison.
    QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));
    QVERIFY(rtf.contains(R"(\'b3\'b5\'c1\'be)")); // 车辆 as GBK escapes
    QVERIFY(rtf.contains(R"(\'80)"));             // € is in code page 936
    QVERIFY(rtf.contains(R"(\u-10916?)"));        // 한 is not: signed \uN with a fallback
    QVERIFY(rtf.contains(R"(\u-10179?\u-8704?)")); // 😀 as its two halves
    QVERIFY(rtf.contains(R"(\red255\green0\blue0;)"));
    QVERIFY(rtf.contains(R"(Latin \{braces\} \\ back)"));
}

void TestRtf::recognisesRtf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");

    QTest::newRow("plain RTF") << QByteArray(R"({\rtf1\ansi x})") << true;
    QTest::newRow("leading whitespace") << QByteArray("\r\n \t{\\rtf1 x}") << true;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\\rtf1 x}") << true;
    QTest::newRow("plain text") << QByteArray("车辆") << false;
    QTest::newRow("RTF later in the text") << QByteArray(R"(note {\rtf1 x})") << false;
    // Without the backslash this is ordinary text in braces, so a brace alone must not be enough.
    QTest::newRow("brace only") << QByteArray("{rtf1}") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRtf::recognisesRtf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    QCOMPARE(Rtf::isRtf(bytes), rtf);
}

void TestRtf::loadsStoredFields_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // Braces and a backslash word alone do not make a field RTF: they must be shown literally, not
    // interpreted.
    QTest::newRow("plain text stays plain") << "2005年 无事故\n{b} \\par" << "2005年 无事故\n{b} \\par";
    QTest::newRow("RTF") << R"({\rtf1\ansicpg936 \'d6\'d0\par x})" << "中\nx";
    QTest::newRow("RTF after blanks") << " \r\n{\\rtf1 x}" << "x";
    // The field is a QString and can hold characters that are not escaped; these must not be lost
    // on the way to a reader that takes bytes.
    QTest::newRow("raw Chinese inside RTF") << R"({\rtf1 中文})" << "中文";
    QTest::newRow("empty") << "" << "";
}

void TestRtf::loadsStoredFields()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    QTextDocument doc;
    // Earlier content makes the empty row meaningful: loading an empty field must clear the
    // document, not leave it as it was.
    doc.setPlainText(QStringLiteral("previous"));
    Rtf::loadField(stored, doc);
    QCOMPARE(doc.toPlainText(), shown);
}

void TestRtf::savedFieldLoadsBack()
{
    QTextDocument notes;
    fillNotes(notes);
    const QString stored = Rtf::saveField(notes);
    // The stored string has to begin like RTF, or loading it would show the markup as plain text.
    QVERIFY(stored.startsWith(QStringLiteral("{\\rtf1")));
    QTextDocument back;
    Rtf::loadField(stored, back);
    QCOMPARE(describe(back), describe(notes));
}

void TestRtf::libreOfficeReadsWrittenRtf()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice is not installed (libreoffice-writer-nogui): cannot check that LibreOffice reads our RTF");

    QTextDocument notes;
    fillNotes(notes);
    QTemporaryDir dir;
    QFile rtf(dir.filePath(QStringLiteral("notes.rtf")));
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    rtf.write(Rtf::write(notes));
    // Closing flushes the buffer; the other process could otherwise find a file that is
    // incomplete.
    rtf.close();

    QProcess process;
    // A profile of its own, so that a LibreOffice running elsewhere does not take the job.
    process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), dir.path(),
                            rtf.fileName()});
    // Allows two minutes, since LibreOffice has to set up the new profile first. A program that
    // fails to start also ends here.
    QVERIFY(process.waitForFinished(120000));
    QFile txt(dir.filePath(QStringLiteral("notes.txt")));
    // The exit code is not looked at; a missing notes.txt is the sign of failure, and the
    // program's error output is printed with it.
    QVERIFY2(txt.open(QIODevice::ReadOnly), process.readAllStandardError().constData());
    QString text = QString::fromUtf8(txt.readAll());
    text.remove(QChar(0xFEFF));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));

    // value() returns an empty string past the end, so output that is too short fails the
    // comparison instead of stopping the program.
    QCOMPARE(lines.value(0), QStringLiteral("车辆安全情况"));
    QCOMPARE(lines.value(1), QStringLiteral("2005年3月1日\t年检合格，无事故"));
    // Only the start is compared, since the paragraph goes on after a line break whose form in the
    // text export is not fixed here.
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("Latin {braces} \\ back")), qPrintable(lines.value(2)));
    QVERIFY2(text.contains(QStringLiteral("한국어 😀 €")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("最后")), qPrintable(text));
}

// QTEST_MAIN creates a GUI application object, which the fonts of QTextDocument rely on.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
