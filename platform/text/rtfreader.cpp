// SPDX-License-Identifier: GPL-2.0-or-later
#include "rtf.h"

#include "gbktext.h"
#include "rtfcodepages.h"
#include "rtftokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace Rtf {

namespace {

// Builds a QTextDocument from RTF bytes. Reader::run() takes tokens from the Tokenizer and hands
// them to the group, word, symbol and text methods. A stack of GroupState holds the formatting in
// force and the destination, which decides whether text goes to the body, a font's name, the
// colour table or nowhere. Raw bytes wait in m_pending until flush() decodes them under the
// current state, so a flush has to come before a change to that state. loadField() chooses between
// this path and plain text.
enum class Destination { Body, FontTable, ColorTable, Skip };

// Groups that hold no visible text of the document, whether or not they are marked \*.
const QList<QByteArrayView> skippedDestinations = {
    "info", "stylesheet", "pict", "object", "shp", "nonshppict", "fldinst", "header", "headerl",
    "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
    "xe", "tc", "txe", "rxe", "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl",
    "pgdsctbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore",
    "xmlnstbl", "mmathPr", "userprops", "template", "pn", "do", "private"};

struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // 0: not given
    int font = -1;      // -1: not given
};

// A group starts with a copy of its parent's state and drops it when it closes, so changes made
// inside do not leak out.
struct GroupState {
    Destination destination = Destination::Body;
    CharProps chars;
    // Properties given by \ab \ai \afs \af after \dbch: those of double-byte (Chinese) text.
    CharProps doubleByteChars;
    bool doubleByte = false; // the last of \loch \hich \dbch \ltrch \rtlch was \dbch
    int color = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
};

struct Font {
    QString name;
    int codePage = 0; // 0: the document's
};

// Nesting deeper than this is not a real document; deeper groups share their parent's state.
constexpr qsizetype maxDepth = 256;

class Reader {
public:
    explicit Reader(QTextDocument& doc) : m_cursor(&doc) {}
    void run(QByteArrayView rtf);

private:
    void finish();
    GroupState& state() { return m_stack.back(); }
    const GroupState& state() const { return m_stack.back(); }
    void openGroup();
    bool closeGroup();
    void word(QByteArrayView w, bool hasParam, int param);
    void symbol(char s);
    void text(QByteArrayView bytes);
    void unicode(int value);
    void character(QChar c);
    void insert(const QString& text);
    void flush();
    void endParagraph();
    CharProps effectiveChars() const;
    int codePage() const;
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;

    QTextCursor m_cursor;
    // The bottom entry stands for the level outside all groups and is not popped, so state() has
    // something to return even for input without braces.
    std::vector<GroupState> m_stack{GroupState{}};
    // Open groups beyond maxDepth, counted so that their closing braces do not pop a real state.
    qsizetype m_extraDepth = 0;
    // Bytes are decoded together so that the two \'hh escapes of a GBK character make one.
    QByteArray m_pending;
    int m_fallbackToSkip = 0; // characters still to pass over after \uN
    int m_documentCodePage = 936;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    // The font table entry now being filled, or -1 between entries.
    int m_definedFont = -1;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    // True while nothing has been inserted since the last paragraph end; finish() relies on it.
    bool m_endsWithParagraphMark = false;
};

void Reader::run(QByteArrayView rtf)
{
    Tokenizer tokens(rtf);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (m_fallbackToSkip > 0) {
            if (t.kind == Token::Text) {
                const qsizetype n = std::min<qsizetype>(m_fallbackToSkip, t.text.size());
                m_fallbackToSkip -= int(n);
                t.text = t.text.sliced(n);
                if (t.text.isEmpty())
                    continue;
            } else if (t.kind == Token::GroupOpen || t.kind == Token::GroupClose) {
                // A brace ends the fallback early, so a writer that gave too few characters does
                // not lose text beyond the group.
                m_fallbackToSkip = 0;
            } else {
                --m_fallbackToSkip;
                continue;
            }
        }
        switch (t.kind) {
        case Token::GroupOpen:
            openGroup();
            break;
        case Token::GroupClose:
            if (!closeGroup())
                return finish();
            break;
        case Token::Word:
            word(t.word, t.hasParam, t.param);
            break;
        case Token::Symbol:
            symbol(t.symbol);
            break;
        case Token::HexByte: {
            const char byte = char(t.param);
            text(QByteArrayView(&byte, 1));
            break;
        }
        case Token::Text:
            text(t.text);
            break;
        case Token::End:
            break;
        }
    }
    // Reached when the input ends before its outermost group closes; what was read is kept.
    finish();
}

// The paragraph mark that ends the last paragraph makes no empty paragraph of its own.
void Reader::finish()
{
    // Must come first: inserting the waiting text clears m_endsWithParagraphMark, which picks the
    // branch below.
    flush();
    // "a\par b\par" has opened a third, empty block by now, and it is removed. Without a closing
    // mark, the last paragraph has not had its alignment yet, so it gets it here.
    if (m_endsWithParagraphMark)
        m_cursor.deletePreviousChar();
    else
        m_cursor.setBlockFormat(blockFormat());
}

void Reader::openGroup()
{
    flush();
    if (qsizetype(m_stack.size()) < maxDepth)
        m_stack.push_back(state());
    else
        ++m_extraDepth;
}

// False when the outermost group closes: the document ends there, in that group's state.
bool Reader::closeGroup()
{
    // The waiting bytes belong to the group that is closing, so they are decoded and formatted
    // before its state goes.
    flush();
    if (m_extraDepth > 0) {
        --m_extraDepth;
        return true;
    }
    // "{\rtf1 a{\b b}c}" takes the stack from 1 to 3 and back to 2, where the last brace ends the
    // document. That state stays on the stack because finish() still reads its alignment.
    if (m_stack.size() <= 2)
        return false;
    m_stack.pop_back();
    return true;
}

void Reader::word(QByteArrayView w, bool hasParam, int param)
{
    GroupState& s = state();
    if (s.destination == Destination::Skip)
        return;
    if (w == "bin")
        return; // its data was passed over by the tokenizer
    if (w == "u")
        return unicode(param);

    if (s.destination == Destination::FontTable) {
        if (w == "f") {
            // Bytes still waiting belong to the previous font, so they go out before m_definedFont
            // changes.
            flush();
            m_definedFont = param;
            m_fonts[param] = {};
        } else if (w == "fcharset" && m_fonts.contains(m_definedFont)) {
            // Comes before the name in the table and decides how it is decoded: after
            // \fcharset134, the bytes CB CE CC E5 read as 宋体.
            m_fonts[m_definedFont].codePage = codePageOfCharset(param);
        } else if (w == "cpg" && m_fonts.contains(m_definedFont)) {
            m_fonts[m_definedFont].codePage = param;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        const int value = std::clamp(param, 0, 255);
        if (w == "red")
            m_red = value;
        else if (w == "green")
            m_green = value;
        else if (w == "blue")
            m_blue = value;
        return;
    }

    // Text before the word must be inserted with the old font, format and code page.
    flush();
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    CharProps& chars = s.chars;
    // Associated properties matter only for double-byte text.
    CharProps* associated = s.doubleByte ? &s.doubleByteChars : nullptr;

    if (w == "ansicpg") {
        if (param > 0)
            m_documentCodePage = param;
    } else if (w == "deff") {
        m_defaultFont = param;
    } else if (w == "fonttbl") {
        // Set in the current group's state, so the former destination returns when that group
        // closes.
        s.destination = Destination::FontTable;
    } else if (w == "colortbl") {
        s.destination = Destination::ColorTable;
        // A second table replaces the first; appending to it would shift the numbers that \cf
        // refers to.
        m_colors.clear();
    } else if (skippedDestinations.contains(w)) {
        s.destination = Destination::Skip;
    } else if (w == "f") {
        chars.font = param;
    } else if (w == "b") {
        chars.bold = on;
    } else if (w == "i") {
        chars.italic = on;
    } else if (w == "ul") {
        chars.underline = on;
    } else if (w == "ulnone") {
        // Has to be tested before the "ul" prefix below, which would match this word too and
        // switch underline on. The prefix test leaves out "ulc", the underline's colour.
        chars.underline = false;
    } else if (w.startsWith("ul") && !w.startsWith("ulc")) {
        chars.underline = true; // dotted, double, wave...: all show as underline
    } else if (w == "fs") {
        // Half points: 21 means 10.5 pt, and a bare \fs means 24, or 12 pt. Zero counts as not
        // given.
        chars.halfPoints = hasParam ? std::clamp(param, 0, 3276) : 24;
    } else if (w == "cf") {
        s.color = param;
    } else if (w == "ab" || w == "ai" || w == "afs" || w == "af") {
        if (!associated)
            return;
        if (w == "ab")
            associated->bold = on;
        else if (w == "ai")
            associated->italic = on;
        else if (w == "afs")
            associated->halfPoints = std::clamp(param, 0, 3276);
        else
            associated->font = param;
    } else if (w == "dbch") {
        s.doubleByte = true;
    } else if (w == "loch" || w == "hich" || w == "ltrch" || w == "rtlch") {
        s.doubleByte = false;
    } else if (w == "plain") {
        // Resets the character properties and colour but leaves the alignment, which is \pard's
        // part.
        chars = {};
        s.doubleByteChars = {};
        s.color = 0;
    } else if (w == "pard") {
        s.alignment = Qt::AlignLeft;
    } else if (w == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (w == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (w == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (w == "qj") {
        s.alignment = Qt::AlignJustify;
    } else if (w == "uc") {
        s.unicodeSkip = std::max(param, 0);
    } else if (w == "par" || w == "sect" || w == "page" || w == "row") {
        endParagraph();
    } else if (w == "line") {
        // A line separator breaks the line inside the same block, so the paragraph and its
        // alignment go on.
        insert(QString(QChar::LineSeparator));
    } else if (w == "tab" || w == "cell") {
        // A table row turns into one paragraph with a tab after each cell, since \row ends a
        // paragraph.
        insert(QStringLiteral("\t"));
    } else if (w == "emdash") {
        insert(QStringLiteral("\u2014"));
    } else if (w == "endash") {
        insert(QStringLiteral("\u2013"));
    } else if (w == "bullet") {
        insert(QStringLiteral("\u2022"));
    } else if (w == "lquote") {
        insert(QStringLiteral("\u2018"));
    } else if (w == "rquote") {
        insert(QStringLiteral("\u2019"));
    } else if (w == "ldblquote") {
        insert(QStringLiteral("\u201C"));
    } else if (w == "rdblquote") {
        insert(QStringLiteral("\u201D"));
    } else if (w == "emspace") {
        insert(QStringLiteral("\u2003"));
    } else if (w == "enspace") {
        insert(QStringLiteral("\u2002"));
    }
}

void Reader::symbol(char s)
{
    if (state().destination == Destination::Skip)
        return;
    switch (s) {
    case '\\':
    case '{':
    case '}':
        return text(QByteArrayView(&s, 1));
    case '*': // a destination this reader does not know
        flush();
        // word() ignores everything in this state, so the destination's name and its content are
        // both passed over until the group closes.
        state().destination = Destination::Skip;
        return;
    case '\n':
        flush();
        // A backslash at the end of a line means the same as \par.
        if (state().destination == Destination::Body)
            endParagraph();
        return;
    case '~':
        return character(QChar(0x00A0));
    case '_':
        return character(QChar(0x2011));
    default: // \- optional hyphen, \| \: index marks and unknown symbols
        flush();
        return;
    }
}

void Reader::text(QByteArrayView bytes)
{
    switch (state().destination) {
    case Destination::Body:
        m_pending += bytes;
        return;
    case Destination::FontTable:
        for (char c : bytes) {
            // Testing single bytes cannot split a GBK character, because its second byte is 0x40
            // or above and ";" is 0x3B.
            if (c != ';') {
                m_pending += c;
                continue;
            }
            // Stores the name under m_definedFont, so it must run before that is reset.
            flush();
            m_definedFont = -1; // what follows the name is not part of it
        }
        return;
    case Destination::ColorTable:
        for (char c : bytes) {
            // ";\red255\green0\blue0;" gives no colour at index 0 and red at index 1. A component
            // left out counts as 0 when another is given.
            if (c != ';')
                continue;
            // A terminator without components is the automatic colour (index 0).
            m_colors += m_red < 0 && m_green < 0 && m_blue < 0
                            ? QColor()
                            : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Destination::Skip:
        return;
    }
}

void Reader::unicode(int value)
{
    // Set before the value is checked, so the fallback is passed over even when the character
    // itself is dropped.
    m_fallbackToSkip = state().unicodeSkip;
    // Writers give characters above 32767 as negative numbers (signed 16 bits).
    if (value < 0)
        value += 65536;
    // After the correction -10179 is 55357 (0xD83D) and passes; zero and anything beyond 16 bits
    // is dropped.
    if (value <= 0 || value > 0xFFFF)
        return;
    character(QChar(char16_t(value)));
}

// A character given by a control word belongs where text would go: the body or a font's name.
void Reader::character(QChar c)
{
    // Keeps the order: bytes read earlier come before this character.
    flush();
    if (state().destination == Destination::Body)
        insert(QString(c));
    else if (state().destination == Destination::FontTable && m_fonts.contains(m_definedFont))
        m_fonts[m_definedFont].name += c;
}

void Reader::flush()
{
    if (m_pending.isEmpty())
        return;
    // Nothing carries over from one call to the next, so both bytes of a character must be waiting
    // here together. Name text outside a font entry is dropped.
    const QString decoded = decodeCodePage(m_pending, codePage());
    m_pending.clear();
    if (state().destination == Destination::Body)
        insert(decoded);
    else if (state().destination == Destination::FontTable && m_fonts.contains(m_definedFont))
        m_fonts[m_definedFont].name += decoded;
}

// Control characters other than the tab, and the placeholder of an embedded object, are nothing
// a reader shows (nor does the writer keep them).
void Reader::insert(const QString& text)
{
    QString shown = text;
    shown.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter;
    });
    // Returning here leaves m_endsWithParagraphMark alone, so stray control characters after the
    // last \par do not keep an empty paragraph alive.
    if (shown.isEmpty())
        return;
    m_cursor.insertText(shown, charFormat());
    m_endsWithParagraphMark = false;
}

void Reader::endParagraph()
{
    // The alignment in force at the end of a paragraph is the one that counts, so it is applied to
    // the block being left; the new block gets its own when it ends.
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.insertBlock(QTextBlockFormat(), charFormat());
    m_endsWithParagraphMark = true;
}

CharProps Reader::effectiveChars() const
{
    const GroupState& s = state();
    CharProps p = s.chars;
    // For double-byte text the associated values come on top: \fs24 with \afs21 gives 21, or 10.5
    // pt. Bold and italic are joined, so \ab0 does not cancel \b.
    if (!s.doubleByte)
        return p;
    const CharProps& d = s.doubleByteChars;
    p.bold = p.bold || d.bold;
    p.italic = p.italic || d.italic;
    if (d.halfPoints > 0)
        p.halfPoints = d.halfPoints;
    if (d.font >= 0)
        p.font = d.font;
    return p;
}

int Reader::codePage() const
{
    int font = m_definedFont;
    // A name in the font table is decoded by the font it belongs to, other text by the font in
    // force or else the \deff font. A font without a code page, or one not in the table, falls
    // back to the document's.
    if (state().destination != Destination::FontTable) {
        font = effectiveChars().font;
        if (font < 0)
            font = m_defaultFont;
    }
    const int fontCodePage = m_fonts.value(font).codePage;
    return fontCodePage > 0 ? fontCodePage : m_documentCodePage;
}

QTextCharFormat Reader::charFormat() const
{
    QTextCharFormat f;
    const CharProps p = effectiveChars();
    if (p.bold)
        f.setFontWeight(QFont::Bold);
    if (p.italic)
        f.setFontItalic(true);
    if (p.underline)
        f.setFontUnderline(true);
    if (p.halfPoints > 0)
        f.setFontPointSize(p.halfPoints / 2.0);
    // Text with no \f of its own gets no family here, even when \deff names one; the document's
    // default font shows.
    const QString family = m_fonts.value(p.font).name.trimmed();
    if (!family.isEmpty())
        f.setFontFamilies({family});
    const int color = state().color;
    // Index 0, an index past the table and an automatic entry all leave the default text colour.
    if (color > 0 && color < m_colors.size() && m_colors[color].isValid())
        f.setForeground(m_colors[color]);
    return f;
}

QTextBlockFormat Reader::blockFormat() const
{
    QTextBlockFormat f;
    if (state().alignment != Qt::AlignLeft)
        f.setAlignment(state().alignment);
    return f;
}

} // namespace

bool isRtf(const QByteArray& bytes)
{
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    return rest.trimmed().startsWith("{\\rtf");
}

void read(const QByteArray& rtf, QTextDocument& into)
{
    const bool undo = into.isUndoRedoEnabled();
    // Loading is not something to undo; the caller's setting comes back once the content is in.
    into.setUndoRedoEnabled(false);
    into.clear();
    QByteArrayView input(rtf);
    if (isRtf(rtf))
        input = input.sliced(input.indexOf('{')); // past a byte order mark and blanks
    Reader reader(into);
    reader.run(input);
    into.setUndoRedoEnabled(undo);
    // Comes last, because the insertions above mark the document as modified.
    into.setModified(false);
}

void loadField(const QString& stored, QTextDocument& into)
{
    // Stored RTF is ASCII; should raw Chinese have crept in, GBK gives back the bytes it came from.
    const QByteArray bytes = Gbk::encode(stored);
    if (isRtf(bytes)) {
        read(bytes, into);
    } else {
        // Uses the original string, not the GBK bytes, so characters that GBK lacks are kept.
        into.setPlainText(stored);
        into.setModified(false);
    }
}

} // namespace Rtf
