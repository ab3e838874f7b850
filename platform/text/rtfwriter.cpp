// SPDX-License-Identifier: GPL-2.0-or-later
#include "rtf.h"

#include <QColor>
#include <QList>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>


namespace Rtf {

namespace {

// Writes a text document as RTF in two passes. The first collects the fonts and colours in use,
// the second writes them as header tables and then each block, whose runs refer to the tables by
// index. Header and runs share one output buffer and one escaper, which keeps everything 7-bit.
const QString defaultFamily = QStringLiteral("宋体");

// Characters as 7-bit RTF: GBK escapes where GBK has the character, \uN? otherwise.
class TextEscaper {
public:
    void append(QByteArray& out, QStringView text)
    {
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '\\':
            case '{':
            case '}':
                out += '\\';
                out += char(c.unicode());
                break;
            case '\t':
                // The space ends the control word; without it, letters that follow would be read
                // as part of its name.
                out += "\\tab ";
                break;
            case QChar::LineSeparator:
                out += "\\line ";
                break;
            case QChar::Nbsp:
                out += "\\~";
                break;
            case QChar::ObjectReplacementCharacter: // an embedded picture: not kept
                break;
            default:
                // Control characters below 0x20 not handled above are dropped.
                if (c.unicode() >= 0x20 && c.unicode() < 0x80)
                    out += char(c.unicode());
                else if (c.unicode() >= 0x80)
                    appendNonAscii(out, c);
                break;
            }
        }
    }

private:
    void appendNonAscii(QByteArray& out, QChar c)
    {
        // GBK gives "?" for what it lacks (its error flag cannot be reset).
        const QByteArray bytes = c.isSurrogate() ? QByteArray() : QByteArray(m_gbk.encode(QStringView(&c, 1)));
        // A real question mark never gets here, as only characters from 0x80 up do, so "?" surely
        // means a failed conversion.
        if (bytes.isEmpty() || bytes == "?") {
            // Signed 16 bits, as old readers expect; "?" is what they show instead.
            out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
            return;
        }
        // The cast to uchar keeps high bytes from being taken as negative: 宋 becomes \'cb\'ce.
        for (const char b : bytes)
            out += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
    }

    QStringEncoder m_gbk{"GBK"};
};

QString familyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// An invalid colour means none was set. The checks are needed because an unset brush would still
// report black.
QColor colorOf(const QTextCharFormat& f)
{
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
               ? f.foreground().color()
               : QColor();
}

// Good for one run() only, since the tables and the output keep growing. The document is held by
// reference and must outlive the writer.
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc) {}
    QByteArray run();

private:
    void collectTables();
    void writeHeader();
    void writeBlock(const QTextBlock& block);
    QByteArray controls(const QTextCharFormat& f) const;

    const QTextDocument& m_doc;
    // Index 0 is the font that \deff0 names, so controls() can leave it out.
    QStringList m_fonts{defaultFamily};
    QList<QColor> m_colors{QColor()}; // index 0: automatic
    TextEscaper m_escaper;
    QByteArray m_out;
};

QByteArray Writer::run()
{
    collectTables();
    writeHeader();
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
        writeBlock(block);
    m_out += '}';
    return m_out;
}

// Must find fonts and colours with the same helpers as controls(), or indexOf() there would give
// -1.
void Writer::collectTables()
{
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = familyOf(f);
            if (!family.isEmpty() && !m_fonts.contains(family))
                m_fonts += family;
            const QColor color = colorOf(f);
            if (color.isValid() && !m_colors.contains(color))
                m_colors += color;
        }
    }
}

void Writer::writeHeader()
{
    m_out += "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        // A semicolon ends an entry of the font table, so none may stay in a name.
        m_escaper.append(m_out, QString(m_fonts[i]).remove(QLatin1Char(';')));
        m_out += ";}";
    }
    // The lone semicolon is the empty entry 0, the automatic colour; the first collected colour is
    // therefore \cf1.
    m_out += "}\r\n{\\colortbl ;";
    for (qsizetype i = 1; i < m_colors.size(); ++i) {
        const QColor& c = m_colors[i];
        m_out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
                 + "\\blue" + QByteArray::number(c.blue()) + ';';
    }
    m_out += "}\r\n\\viewkind4\\uc1";
}

void Writer::writeBlock(const QTextBlock& block)
{
    // Resets the paragraph format, so the alignment of the block before does not carry over; left
    // needs no word of its own.
    m_out += "\\pard";
    const Qt::Alignment align = block.blockFormat().alignment();
    if (align & Qt::AlignHCenter)
        m_out += "\\qc";
    else if (align & Qt::AlignRight)
        m_out += "\\qr";
    else if (align & Qt::AlignJustify)
        m_out += "\\qj";
    m_out += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Each run in a group of its own: what it does not set stays the reader's default.
        const QByteArray c = controls(fragment.charFormat());
        // The group confines the formatting to this run, and the space separates the last control
        // word from the text.
        if (!c.isEmpty())
            m_out += '{' + c + ' ';
        m_escaper.append(m_out, fragment.text());
        if (!c.isEmpty())
            m_out += '}';
    }
    m_out += "\\par\r\n";
}

QByteArray Writer::controls(const QTextCharFormat& f) const
{
    QByteArray out;
    if (f.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    // RTF counts font sizes in half points: 10.5 pt is written as \fs21.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        out += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
    const QString family = familyOf(f);
    if (!family.isEmpty() && family != defaultFamily)
        out += "\\f" + QByteArray::number(m_fonts.indexOf(family));
    const QColor color = colorOf(f);
    if (color.isValid())
        out += "\\cf" + QByteArray::number(m_colors.indexOf(color));
    return out;
}

} // namespace

QByteArray write(const QTextDocument& doc)
{
    return Writer(doc).run();
}

// Latin-1 loses nothing here, because the RTF is pure ASCII.
QString saveField(const QTextDocument& doc)
{
    return QString::fromLatin1(write(doc));
}

} // namespace Rtf
