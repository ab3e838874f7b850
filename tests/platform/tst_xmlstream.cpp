// SPDX-License-Identifier: GPL-2.0-or-later
// The XML reader of workbook parts: the scanner gives the same events as expat, whatever the
// document holds and however the device hands out its bytes, and refuses what expat refuses.
#include "trickledevice.h"
#include "xmlstream.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTest>

namespace {

// The events of a document as text, neighbouring text joined; pauses after every end tag.
class Recorder : public XmlStream::Handler {
public:
    // Not owned. The stream takes the handler in its constructor, so this can be set only
    // afterwards, and it must be set before the first run because endElement uses it.
    XmlStream* stream = nullptr;
    QStringList events;

    void startElement(std::string_view name, const char** attributes) override
    {
        // Text gathered so far belongs before this tag, so it is turned into an event first.
        flush();
        QString event = QStringLiteral("<") + QString::fromUtf8(name.data(), qsizetype(name.size()));
        // The array alternates names and values and ends with a null pointer, hence the steps of
        // two.
        for (; *attributes; attributes += 2)
            event += QStringLiteral(" %1=[%2]").arg(QString::fromUtf8(attributes[0]), QString::fromUtf8(attributes[1]));
        events << event;
    }
    void endElement(std::string_view name) override
    {
        flush();
        events << QStringLiteral("/") + QString::fromUtf8(name.data(), qsizetype(name.size()));
        // Pausing here makes the caller go through run again after every element, so stopping and
        // resuming is tested together with the parsing.
        stream->pause();
    }
    // The bytes are collected undecoded, because a text may come in several pieces and the engines
    // need not cut it at the same places. Joining the pieces makes their events comparable.
    void characters(std::string_view text) override { m_text.append(text.data(), qsizetype(text.size())); }
    void flush()
    {
        // Empty text leaves no event, so <v></v> is recorded as "<v|/v".
        if (!m_text.isEmpty())
            events << QStringLiteral("text[") + QString::fromUtf8(m_text) + u']';
        m_text.clear();
    }

private:
    QByteArray m_text;
};

// The events, or "error: " and the reason.
QStringList parse(QIODevice& device, XmlStream::Engine engine)
{
    Recorder recorder;
    try {
        XmlStream xml(device, recorder, engine);
        recorder.stream = &xml;
        // The handler's pauses end a run early with true; the loop goes on until false marks the
        // end of the document.
        while (xml.run()) {
        }
    } catch (const XmlStream::Error& e) {
        // Events recorded before the error are dropped, so a refused document gives a list of
        // exactly one entry, wherever the error occurred.
        return {QStringLiteral("error: ") + e.reason()};
    }
    recorder.flush();
    return recorder.events;
}

// The default step is larger than any document here, so it sets no limit of its own; small steps
// force the document to be read in pieces.
QStringList parse(const QByteArray& document, XmlStream::Engine engine, qint64 step = 1 << 30)
{
    TrickleDevice device(document, step);
    return parse(device, engine);
}

} // namespace

// Expat serves as the reference throughout: each document is parsed with it and with
// Engine::Fastest, and the recorded events or errors are compared. The small documents are also
// read one byte at a time, so that every token and multi-byte character is cut at every possible
// place.
class XmlStreamTest : public QObject {
    Q_OBJECT
private slots:
    void scannerGivesExpatsEvents_data();
    void scannerGivesExpatsEvents();
    void scannerRefusesWhatExpatRefuses_data();
    void scannerRefusesWhatExpatRefuses();
    void longDocumentsAcrossReads();
    void otherEncodingsAreLeftToExpat_data();
    void otherEncodingsAreLeftToExpat();
};

void XmlStreamTest::scannerGivesExpatsEvents_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected"); // what the handler hears, the events joined by '|'
    // Covers the five predefined entities, decimal and hexadecimal references, hexadecimal digits
    // in mixed case, leading zeros (&#0065; is A) and a character beyond U+FFFF.
    QTest::newRow("entities and character references")
        << QByteArray("<a b=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x4e2D;\">x&amp;y&#65;&#x4E2D;&#x1F600;&#0065;</a>")
        << QStringLiteral("<a b=[&<>\"'A中]|text[x&yA中😀A]|/a");
    QTest::newRow("odd quoting and white space")
        << QByteArray("<a  b = '1\"2'\n\tc\n=\n\"3'4\"  >t</a >") << QStringLiteral("<a b=[1\"2] c=[3'4]|text[t]|/a");
    // A literal line break or tab in an attribute value becomes a space, CR LF counting as one,
    // while breaks in text become a single LF. Characters written as references escape this, so
    // &#10; stays a line feed in the value and &#13; a carriage return in the text.
    QTest::newRow("line ends in text and attributes")
        << QByteArray("<a b=\"x\r\ny\tz\nw&#10;\">l1\r\nl2\rl3&#13;</a>")
        << QStringLiteral("<a b=[x y z w\n]|text[l1\nl2\nl3\r]|/a");
    // Inside CDATA, tags and references are plain text but line ends are still normalised. The ]]
    // before the line break does not close the section, as no > follows it directly.
    QTest::newRow("CDATA") << QByteArray("<a>1<![CDATA[<b>&amp;]]\r\n]]>2</a>") << QStringLiteral("<a|text[1<b>&amp;]]\n2]|/a");
    // The prefix is removed from element names but kept on attribute names, so x:c is heard as c
    // while x:r stays x:r.
    QTest::newRow("namespace prefixes")
        << QByteArray("<x:worksheet xmlns:x=\"urn:x\"><x:c x:r=\"A1\" t=\"s\"/></x:worksheet>")
        << QStringLiteral("<worksheet xmlns:x=[urn:x]|<c x:r=[A1] t=[s]|/c|/worksheet");
    QTest::newRow("empty elements") << QByteArray("<row><c r=\"A1\"/><c><v/></c><c r=\"B1\" /></row>")
                                    << QStringLiteral("<row|<c r=[A1]|/c|<c|<v|/v|/c|<c r=[B1]|/c|/row");
    // None of these items gives an event, nor does white space outside the root. The comment and
    // the instruction inside the element leave its text as the single piece "t".
    QTest::newRow("declaration, comments, instructions, byte order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<!-- c - d -->"
                      "<?pi data?><a><!----><?x?>t</a>\n<!-- after --><?end?>\n")
        << QStringLiteral("<a|text[t]|/a");
    QTest::newRow("shared string with runs and phonetic hints")
        << QByteArray("<sst><si><r><rPr><b/></rPr><t xml:space=\"preserve\"> 鲁A </t></r><rPh><t>ル</t></rPh></si></sst>")
        << QStringLiteral("<sst|<si|<r|<rPr|<b|/b|/rPr|<t xml:space=[preserve]|text[ 鲁A ]|/t|/r|<rPh|<t|text[ル]|/t|/rPh|/si|/sst");
    // Variations on a start tag, text and matching end tag: an empty text, a reference, a space
    // inside the end tag, a lone ], a CR LF and a prefixed name.
    QTest::newRow("elements of plain text, as a sheet's cells")
        << QByteArray("<row><c r=\"A1\"><v>3</v></c><c t=\"inlineStr\"><is><t>鲁B 1\t2\n</t></is></c><v></v>"
                      "<t>a&amp;b</t><t>x</t ><t>]</t><t>y\r\nz</t><x:t>p</x:t></row>")
        << QStringLiteral("<row|<c r=[A1]|<v|text[3]|/v|/c|<c t=[inlineStr]|<is|<t|text[鲁B 1\t2\n]|/t|/is|/c|<v|/v|"
                          "<t|text[a&b]|/t|<t|text[x]|/t|<t|text[]]|/t|<t|text[y\nz]|/t|<t|text[p]|/t|/row");
    // A > may stand in text, and ]] followed by a space is allowed, whereas ]]> is refused in the
    // other table. U+0080 is the lowest character that needs two bytes in UTF-8, and the emoji
    // takes four.
    QTest::newRow("characters outside ASCII, > in text and values")
        << QByteArray("<名 属性=\"值>\">中文 ]] > \xC2\x80\xF0\x9F\x98\x80</名>") << QStringLiteral("<名 属性=[值>]|text[中文 ]] > \u0080😀]|/名");
}

void XmlStreamTest::scannerGivesExpatsEvents()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    const QStringList reference = parse(document, XmlStream::Engine::Expat);
    // Expat's result is checked against the written expectation first, so the comparisons below
    // cannot pass on a shared mistake.
    QCOMPARE(reference.join(u'|'), expected);
    // Steps of one and three bytes put the read ends at different places within tokens and
    // characters; the last step gives no such cuts.
    for (const qint64 step : {qint64(1), qint64(3), qint64(1) << 30})
        QCOMPARE(parse(document, XmlStream::Engine::Fastest, step), reference);
}

void XmlStreamTest::scannerRefusesWhatExpatRefuses_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("reason"); // expat's words, which the scanner gives as well
    QTest::newRow("mismatched tag") << QByteArray("<a><b></a></b>") << "mismatched tag";
    // The input ends between tokens with <a> still open; ending in the middle of a tag gives
    // "unclosed token" instead, as in the rows with </t and <b c="1".
    QTest::newRow("unclosed element") << QByteArray("<a><b></b>") << "no element found";
    QTest::newRow("plain text, then the wrong end tag") << QByteArray("<a><t>x</u></a>") << "mismatched tag";
    // The wrong name begins with the right one, so comparing only the first letters of the end tag
    // would let tt pass for t.
    QTest::newRow("plain text, then a longer end tag") << QByteArray("<a><t>x</tt></a>") << "mismatched tag";
    QTest::newRow("plain text, then the end") << QByteArray("<a><t>x</t") << "unclosed token";
    QTest::newRow("control character before an end tag") << QByteArray("<a><t>x\x01</t></a>") << "not well-formed (invalid token)";
    QTest::newRow("empty document") << QByteArray(" \n") << "no element found";
    QTest::newRow("unclosed tag") << QByteArray("<a><b c=\"1\"") << "unclosed token";
    QTest::newRow("undefined entity") << QByteArray("<a>&nbsp;</a>") << "undefined entity";
    QTest::newRow("entity in a value") << QByteArray("<a b=\"&x;\"/>") << "undefined entity";
    QTest::newRow("NUL by reference") << QByteArray("<a>&#0;</a>") << "reference to invalid character number";
    QTest::newRow("surrogate by reference") << QByteArray("<a>&#xD800;</a>") << "reference to invalid character number";
    // The highest Unicode character is U+10FFFF, so this is the first number past it.
    QTest::newRow("past Unicode by reference") << QByteArray("<a>&#x110000;</a>") << "reference to invalid character number";
    QTest::newRow("duplicate attribute") << QByteArray("<a b=\"1\" c=\"2\" b=\"3\"/>") << "duplicate attribute";
    QTest::newRow("second root") << QByteArray("<a/><b/>") << "junk after document element";
    QTest::newRow("text after the root") << QByteArray("<a/>x") << "junk after document element";
    QTest::newRow("]]> in text") << QByteArray("<a>x]]>y</a>") << "not well-formed (invalid token)";
    QTest::newRow("< in a value") << QByteArray("<a b=\"<\"/>") << "not well-formed (invalid token)";
    // C3 announces a two-byte character, but 28 is an ordinary bracket and not a continuation
    // byte.
    QTest::newRow("broken UTF-8") << QByteArray("<a>\xC3\x28</a>") << "not well-formed (invalid token)";
    // C0 BC would decode to 3C, the < sign, which must be written in one byte; the longer form is
    // not valid UTF-8.
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xBC</a>") << "not well-formed (invalid token)";
    // The bytes are well-formed UTF-8, but XML does not allow this character.
    QTest::newRow("U+FFFF") << QByteArray("<a>\xEF\xBF\xBF</a>") << "not well-formed (invalid token)";
    QTest::newRow("control character") << QByteArray("<a>\x01</a>") << "not well-formed (invalid token)";
    QTest::newRow("attributes run together") << QByteArray("<a b=\"1\"c=\"2\"/>") << "not well-formed (invalid token)";
    QTest::newRow("attribute without value") << QByteArray("<a b/>") << "not well-formed (invalid token)";
    QTest::newRow("unquoted value") << QByteArray("<a b=1/>") << "not well-formed (invalid token)";
    QTest::newRow("-- in a comment") << QByteArray("<a><!-- a -- b --></a>") << "not well-formed (invalid token)";
    QTest::newRow("bare ampersand") << QByteArray("<a>fish & chips</a>") << "not well-formed (invalid token)";
    // The single space in front is enough: a declaration may only be the very first thing in the
    // document.
    QTest::newRow("declaration not at the start") << QByteArray(" <?xml version=\"1.0\"?><a/>") << "XML or text declaration not at start of entity";
    // This reason is a Chinese message and not expat's wording; the test below recognises it by
    // its first character.
    QTest::newRow("DTD") << QByteArray("<!DOCTYPE a><a/>") << QStringLiteral("含有文档类型定义（DTD）");
}

// Both refuse, with the same Chinese message around expat's reason.
void XmlStreamTest::scannerRefusesWhatExpatRefuses()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, reason);
    for (const auto engine : {XmlStream::Engine::Expat, XmlStream::Engine::Fastest}) {
        for (const qint64 step : {qint64(1), qint64(1) << 30}) {
            const QStringList events = parse(document, engine, step);
            QVERIFY2(!events.isEmpty() && events.last().startsWith(QStringLiteral("error: ")), qPrintable(events.join(u'|')));
            QVERIFY2(events.last().contains(reason), qPrintable(events.last()));
            // Reasons in expat's words must follow the Chinese prefix that introduces the
            // position; the DTD message is exempt.
            QVERIFY2(reason.startsWith(u'含') || events.last().startsWith(QStringLiteral("error: XML 格式错误（第 ")),
                     qPrintable(events.last()));
        }
    }
}

// A document of many reads, with a tag, a text and references that straddle their ends, and a
// tag longer than one read.
void XmlStreamTest::longDocumentsAcrossReads()
{
    QByteArray document = "<sheetData>";
    // The run of x is 0 to 12 bytes long and the numbers grow, so the rows differ in length and
    // read ends fall on different parts of them.
    for (int r = 1; r <= 4000; ++r)
        document += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>鲁&amp;&#x4E2D;\r\n" + QByteArray(r % 13, 'x')
                    + "</t></is></c><c r='B" + QByteArray::number(r) + "'><v>" + QByteArray::number(r * 1.5) + "</v></c></row>";
    document += "<row r=\"4001\"><c t=\"inlineStr\" r=\"" + QByteArray(200000, 'A') + "\"/></row></sheetData>";
    const QStringList reference = parse(document, XmlStream::Engine::Expat);
    // Without this check, two engines failing with the same error would count as equal.
    QVERIFY(!reference.last().startsWith(QStringLiteral("error")));
    QCOMPARE(parse(document, XmlStream::Engine::Fastest), reference);
    // 4093 is a prime just below 4096, so the ends of the device's pieces drift against any
    // power-of-two buffer size.
    QCOMPARE(parse(document, XmlStream::Engine::Fastest, 4093), reference);
}

// Documents not in UTF-8 read as expat reads them.
void XmlStreamTest::otherEncodingsAreLeftToExpat_data()
{
    QTest::addColumn<QByteArray>("document");
    // The encoder puts the byte order mark in front of the first text it converts, which makes the
    // encoding recognisable without a declaration.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with byte order mark") << QByteArray(utf16(QStringLiteral("<a b=\"中\">文</a>")));
    // E9 is é in Latin-1, but in UTF-8 it would start a three-byte character and the following <
    // would make it malformed, so the declared encoding has to be honoured.
    QTest::newRow("declared Latin-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
    QTest::newRow("declaration of another version") << QByteArray("<?xml version=\"1.1\"?><a>x</a>");
}

void XmlStreamTest::otherEncodingsAreLeftToExpat()
{
    QFETCH(QByteArray, document);
    const QStringList reference = parse(document, XmlStream::Engine::Expat);
    // A correct parse gives exactly a start tag, a text and an end tag. An error would be a single
    // entry, so it cannot pass as the reference.
    QVERIFY2(reference.size() == 3 && reference[1].startsWith(QStringLiteral("text[")), qPrintable(reference.join(u'|')));
    for (const qint64 step : {qint64(1), qint64(1) << 30})
        QCOMPARE(parse(document, XmlStream::Engine::Fastest, step), reference);
}

QTEST_GUILESS_MAIN(XmlStreamTest)
#include "tst_xmlstream.moc"
