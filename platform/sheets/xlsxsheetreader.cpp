// SPDX-License-Identifier: GPL-2.0-or-later
#include "xlsxsheetreader.h"

#include "errors.h"
#include "readaheaddevice.h"
#include "textreplace.h"
#include "xmlstream.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cctype>
#include <charconv>
#include <functional>

namespace {

using Attributes = const char**;

// Digits only, at most `max`; -1 for anything else (empty, a sign, too large).
qint64 boundedNumber(std::string_view digits, qint64 max)
{
    // Eighteen digits stay below 10^18, which fits a qint64, so the loop cannot overflow and needs
    // no check of its own. A longer text gives -1 even when it is only padded with leading zeros.
    if (digits.empty() || digits.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= max ? value : -1;
}

// "AD17" gives column 29 (0-based) and row 17; a part left out gives -1. False when the reference
// is malformed or names a cell beyond Excel's sheet.
bool parseReference(std::string_view reference, int& column, int& row)
{
    size_t i = 0;
    int c = 0;
    for (; i < reference.size(); ++i) {
        char letter = reference[i];
        if (letter >= 'a' && letter <= 'z')
            letter = char(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            break;
        // Letters are digits of a base-26 number without a zero: "AD" gives 1, then 1 * 26 + 4 =
        // 30, and the caller gets 30 - 1 = 29.
        c = c * 26 + (letter - 'A' + 1);
        // Checked after every letter, so a long run of letters ends here before `c` can overflow.
        // "XFD" reaches exactly 16,384 and passes; "XFE" does not.
        if (c > XlsxSheetReader::maxColumns)
            return false;
    }
    column = c - 1;
    const std::string_view digits = reference.substr(i);
    // Letters alone, as in "AD", are a valid column reference; an empty text has neither part and
    // is refused.
    if (digits.empty()) {
        row = -1;
        return i > 0;
    }
    row = int(boundedNumber(digits, XlsxSheetReader::maxRows));
    // boundedNumber() gives -1 for a bad or too large row, and row 0 does not exist, so one test
    // refuses both.
    return row > 0;
}

// A bit of hostile text fit to be quoted in a message.
QString quote(std::string_view text)
{
    constexpr size_t kShown = 24;
    // The cut is made in bytes, so it may split a character; fromUtf8() then puts a replacement
    // character there, which is good enough for a message.
    return QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), kShown)))
           + (text.size() > kShown ? QStringLiteral("…") : QString());
}

// Characters the file format cannot hold as they are come as "_xHHHH_".
QString unescape(const QString& text)
{
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    return replaceMatches(text, escaped, [](const QRegularExpressionMatch& m) {
        // Each match becomes one UTF-16 unit: "_x0041_" gives "A". A character outside the basic
        // plane takes two escapes, whose surrogates join up again in the QString.
        return QString(QChar(char16_t(m.captured(1).toUShort(nullptr, 16))));
    });
}

bool hasEscape(std::string_view text)
{
    // A cheap test that may say yes too often: "my_xyz" passes it, and unescape() then finds no
    // match. It must not miss a real escape, since the callers skip unescape() on its word.
    return text.find("_x") != std::string_view::npos;
}

QString cellText(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return hasEscape(utf8) ? unescape(text) : text;
}

// UTF-16 length of valid UTF-8 text.
qint64 utf16Length(std::string_view utf8)
{
    qint64 units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing and every other byte adds one unit. A lead
        // byte from 0xF0 up starts a four-byte character, which takes a surrogate pair: F0 9F 98
        // 80 counts 2 + 0 + 0 + 0 = 2.
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return units;
}

// The same counted only when it might pass `limit`: a UTF-8 text is never shorter in bytes.
bool longerThan(std::string_view utf8, qsizetype limit)
{
    return qsizetype(utf8.size()) > limit && utf16Length(utf8) > limit;
}

bool isBuiltInDateFormat(int id)
{
    // Consulted only for ids the workbook does not define itself; StylesHandler lets a numFmt of
    // the same id win.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format shows a date or time when it has a date or time token outside quotes, escapes and
// [colour] brackets.
bool isDateFormatCode(const QString& code)
{
    // Scans for the first deciding character: "yyyy-mm-dd" is a date at its first letter, while in
    // "[Red]0.00" the bracket is skipped whole, so its "d" does not count. A code that runs out
    // without a token is a plain number.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            // Without its closing bracket the rest of the code cannot be told apart from the
            // bracket's content, so it counts as a plain number.
            if (close < 0)
                return false;
            i = close;
        } else if (QStringLiteral("dDmMyYhHsS").contains(c))
            return true;
        else if (c == u';')
            return false; // the first section decides
    }
    return false;
}

QString resolveTarget(const QString& target)
{
    // An absolute target loses its slash, since zip entries are named without one; a relative one
    // is taken from the workbook's folder. "/xl/styles.xml" and "styles.xml" both give
    // "xl/styles.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

QString attributeText(Attributes attributes, std::string_view name)
{
    // A missing attribute and an empty one both satisfy isEmpty(), which is how the handlers test
    // for a value.
    const char* value = XmlStream::attribute(attributes, name);
    return value ? QString::fromUtf8(value) : QString();
}

int attributeNumber(Attributes attributes, std::string_view name, int max)
{
    const char* value = XmlStream::attribute(attributes, name);
    // A missing attribute and a malformed number both give -1, so callers handle the two alike.
    return value ? int(boundedNumber(value, max)) : -1;
}

// Gathers the text of string items (<si> in the shared strings, <is> in a cell): their <t>
// elements, runs included, phonetic hints not.
class StringItemText {
public:
    void start(std::string_view name)
    {
        // Counted rather than flagged, so that a <t> is taken only once every <rPh> around it has
        // closed.
        if (name == "rPh")
            ++m_phonetic;
        else if (name == "t" && !m_phonetic)
            m_inText = true;
    }
    void end(std::string_view name)
    {
        if (name == "rPh")
            --m_phonetic;
        else if (name == "t")
            m_inText = false;
    }
    bool collecting() const { return m_inText; }
    // One object serves many items, so each item has to start from a clean state.
    void reset() { m_phonetic = 0, m_inText = false; }

private:
    int m_phonetic = 0;
    bool m_inText = false;
};

// Takes the date system and the relationship id of the first sheet that has one. Sheets after it
// are ignored: the reader serves a single worksheet.
class WorkbookHandler : public XmlStream::Handler {
public:
    void startElement(std::string_view name, Attributes a) override
    {
        if (name == "workbookPr") {
            const QString v = attributeText(a, "date1904");
            date1904 = v == u"1" || v == u"true";
        } else if (name == "sheet" && firstSheetId.isEmpty()) {
            firstSheetId = attributeText(a, "id");
        }
    }
    void endElement(std::string_view) override {}

    QString firstSheetId;
    bool date1904 = false;
};

// Writes the part names straight into the caller's strings. One that no relationship matches keeps
// the value it came with: the usual name for the shared strings and styles, empty for the sheet,
// which findParts() takes as an error.
class RelationshipsHandler : public XmlStream::Handler {
public:
    RelationshipsHandler(const QString& sheetId, QString& sheet, QString& sharedStrings, QString& styles)
        : m_sheetId(sheetId), m_sheet(sheet), m_sharedStrings(sharedStrings), m_styles(styles)
    {
    }
    void startElement(std::string_view name, Attributes a) override
    {
        if (name != "Relationship")
            return;
        const QString target = resolveTarget(attributeText(a, "Target"));
        const QString type = attributeText(a, "Type");
        if (attributeText(a, "Id") == m_sheetId)
            m_sheet = target;
        else if (type.endsWith(u"/sharedStrings"))
            m_sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            m_styles = target;
    }
    void endElement(std::string_view) override {}

private:
    const QString& m_sheetId;
    QString& m_sheet;
    QString& m_sharedStrings;
    QString& m_styles;
};

// Builds one flag per cell format, in file order, so that a cell's style number indexes the flags
// directly.
class StylesHandler : public XmlStream::Handler {
public:
    // Excel itself allows 64,000 cell formats.
    static constexpr int maxFormats = 1 << 20;

    explicit StylesHandler(std::vector<bool>& dateStyles) : m_dateStyles(dateStyles) {}

    void startElement(std::string_view name, Attributes a) override
    {
        if (name == "numFmt") {
            // Tested before the insert, so the table stays bounded however many formats the part
            // lists.
            if (m_customIsDate.size() >= maxFormats)
                throw XmlStream::Error(QStringLiteral("数字格式过多"));
            // A bad id is stored under -1, where no lookup can find it, because the ids of <xf>
            // elements are raised to at least 0 below.
            m_customIsDate.insert(attributeNumber(a, "numFmtId", maxFormats), isDateFormatCode(attributeText(a, "formatCode")));
        } else if (name == "cellXfs") {
            // Other lists in the styles part hold <xf> elements too. Only those of cellXfs are
            // what cells refer to, and counting others would shift every index.
            m_inCellXfs = true;
        } else if (name == "xf" && m_inCellXfs) {
            if (m_dateStyles.size() >= size_t(maxFormats))
                throw XmlStream::Error(QStringLiteral("单元格格式过多"));
            const int id = std::max(attributeNumber(a, "numFmtId", maxFormats), 0);
            // Resolved at once, so a numFmt must have been read before the <xf> that uses it. Each
            // <xf> has to push exactly one flag, even with a bad id, or the flags after it would
            // belong to the wrong styles.
            m_dateStyles.push_back(m_customIsDate.value(id, isBuiltInDateFormat(id)));
        }
    }
    void endElement(std::string_view name) override
    {
        if (name == "cellXfs")
            m_inCellXfs = false;
    }

private:
    std::vector<bool>& m_dateStyles;
    QHash<int, bool> m_customIsDate;
    bool m_inCellXfs = false;
};

// Collects all strings in one buffer plus a list of their start offsets, instead of an object per
// string. An item is appended piece by piece, then unescaped and measured in place when its <si>
// closes.
class SharedStringsHandler : public XmlStream::Handler {
public:
    SharedStringsHandler(std::string& strings, std::vector<quint32>& starts, const XlsxSheetReader::Limits& limits)
        : m_strings(strings), m_starts(starts), m_limits(limits)
    {
    }
    void startElement(std::string_view name, Attributes) override
    {
        if (name == "si") {
            if (qint64(m_starts.size()) >= m_limits.maxSharedStrings)
                throw XmlStream::Error(QStringLiteral("共享文字超过 %1 项").arg(m_limits.maxSharedStrings));
            // Everything appended from here on belongs to this item, until its end tag records the
            // offset.
            m_itemStart = m_strings.size();
            m_inItem = true;
            m_text.reset();
        } else if (m_inItem) {
            m_text.start(name);
        }
    }
    void endElement(std::string_view name) override
    {
        if (name != "si") {
            m_text.end(name);
            return;
        }
        m_inItem = false;
        const std::string_view item = std::string_view(m_strings).substr(m_itemStart);
        if (hasEscape(item)) {
            // Done once here, so that a string used by many cells is not unescaped for each of
            // them. The item is the last thing in the buffer, so replacing up to npos touches no
            // other string, and an escape of 7 bytes never becomes longer.
            const QByteArray unescaped = unescape(QString::fromUtf8(item.data(), qsizetype(item.size()))).toUtf8();
            m_strings.replace(m_itemStart, std::string::npos, unescaped.constData(), size_t(unescaped.size()));
        }
        if (longerThan(std::string_view(m_strings).substr(m_itemStart), XlsxSheetReader::maxCellLength))
            throw XmlStream::Error(QStringLiteral("第 %1 项超过单元格的上限 %2 个字符")
                                       .arg(m_starts.size() + 1)
                                       .arg(XlsxSheetReader::maxCellLength));
        // Pushed for empty items as well, as cells refer to strings by position. An empty item has
        // the same start as the next one, which gives it a length of 0.
        m_starts.push_back(quint32(m_itemStart));
    }
    void characters(std::string_view text) override
    {
        if (!m_inItem || !m_text.collecting())
            return;
        // Tested before the append, so the buffer never passes the limit; the default of 128 MB
        // also keeps every offset within a quint32.
        if (qint64(m_strings.size() + text.size()) > m_limits.maxSharedStringBytes)
            throw XmlStream::Error(QStringLiteral("共享文字超过 %1 MB").arg(m_limits.maxSharedStringBytes >> 20));
        m_strings.append(text);
    }

private:
    std::string& m_strings;
    std::vector<quint32>& m_starts;
    const XlsxSheetReader::Limits& m_limits;
    StringItemText m_text;
    size_t m_itemStart = 0;
    bool m_inItem = false;
};

double parseNumber(std::string_view text, bool& ok)
{
    // from_chars() accepts neither leading spaces nor a plus sign, so both are removed first. It
    // ignores the locale, so the decimal separator is a point on every machine.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" stops at "a" and is refused, and so is a number out
    // of the range of a double.
    ok = !text.empty() && error == std::errc() && end == text.data() + text.size();
    return value;
}

} // namespace

// Follows the worksheet's rows: pauses the parse at the start of the sheet data (the dimension
// read by then) and at the end of every row, which it has filled by then.
class XlsxSheetReader::SheetHandler : public XmlStream::Handler {
public:
    explicit SheetHandler(const XlsxSheetReader& reader) : m_reader(reader) {}

    // Set after construction, because the stream needs the handler first. It must be set before
    // the first run(), as the handler pauses and stops the parse through it.
    XmlStream* stream = nullptr;
    // The row being filled, owned by the caller of nextRow() and valid only during that call.
    SheetRow* row = nullptr;
    // Tells a pause at the end of a row from other pauses; nextRow() clears it.
    bool rowReady = false;
    // Set only by the closing tag of the sheet data, so a parse that ends without it was cut
    // short.
    bool sheetEnded = false;
    int rowCountHint = -1;

    int lastRow() const { return m_lastRow; }
    int column() const { return m_column; }

    void startElement(std::string_view name, Attributes a) override
    {
        ++m_depth;
        // Zero means that the sheet data has not begun. From there on elements are known by their
        // level below it: row 1, cell 2, value 3.
        if (!m_sheetDataDepth) {
            if (name == "dimension")
                readDimension(a);
            else if (name == "sheetData") {
                m_sheetDataDepth = m_depth;
                stream->pause();
            }
            return;
        }
        const int level = m_depth - m_sheetDataDepth;
        if (level == 1 && name == "row")
            startRow(a);
        else if (level == 2 && m_inRow && name == "c")
            startCell(a);
        else if (m_inCell) {
            // An inline string has its text in <is>, so a <v> beside it is ignored; for the other
            // types only <v> counts, and a formula's <f> is passed over.
            if (level == 3 && name == "v")
                m_collecting = m_type != Type::InlineString;
            else if (level == 3 && name == "is")
                m_inInline = true;
            else if (m_inInline) {
                m_itemText.start(name);
                m_collecting = m_type == Type::InlineString && m_itemText.collecting();
            }
        }
    }

    void endElement(std::string_view name) override
    {
        // Read before the depth drops, so an end tag gets the same level as its start tag.
        const int level = m_depth-- - m_sheetDataDepth;
        if (!m_sheetDataDepth)
            return;
        if (level == 0) {
            sheetEnded = true;
            // What follows the sheet data is of no use here, so the rest of the part is not
            // parsed.
            stream->stop();
        } else if (level == 1 && m_inRow) {
            m_inRow = false;
            rowReady = true;
            stream->pause();
        } else if (level == 2 && m_inCell) {
            m_inCell = false;
            storeCell();
        } else if (m_inCell) {
            // At level 3 either <is> or a direct child such as <v> closes. Both end the collecting
            // through the last branch below; deeper tags inside <is> go to m_itemText instead.
            if (level == 3)
                m_inInline = false;
            if (m_inInline) {
                m_itemText.end(name);
                m_collecting = m_type == Type::InlineString && m_itemText.collecting();
            } else {
                m_collecting = false;
            }
        }
    }

    void characters(std::string_view text) override
    {
        if (!m_collecting)
            return;
        // Escapes ("_x0041_", 7 bytes) are the longest way to write one character.
        if (m_text.size() + text.size() > size_t(maxCellLength) * 7)
            tooLong();
        m_text.append(text);
    }

private:
    enum class Type { Number, Shared, String, InlineString, Boolean, Error, Date };

    void readDimension(Attributes a)
    {
        const char* ref = XmlStream::attribute(a, "ref");
        if (!ref)
            return;
        std::string_view last(ref);
        // Only the last corner matters: "A1:AD17" gives "AD17" and a hint of 17. A single
        // reference without a colon is used whole.
        last = last.substr(last.find(':') == std::string_view::npos ? 0 : last.find(':') + 1);
        int column = -1, lastRow = -1;
        // Being only a hint, a malformed dimension is ignored rather than refused, and the count
        // stays at -1.
        if (parseReference(last, column, lastRow))
            rowCountHint = lastRow;
    }

    void startRow(Attributes a)
    {
        // Counted whatever their numbers say: rows that repeat a number, or leave it out, are
        // still rows to read.
        if (++m_rowsSeen > maxRows)
            m_reader.fail(QStringLiteral("工作表超过 Excel 的 %1 行").arg(maxRows));
        const char* number = XmlStream::attribute(a, "r");
        // A row without a number follows the one before it: after row 4 comes row 5. After the
        // last row Excel allows, this exceeds the limit and fails below.
        const qint64 value = number ? boundedNumber(number, maxRows) : qint64(m_lastRow) + 1;
        if (value < 1 || value > maxRows)
            m_reader.fail(QStringLiteral("第 %1 行之后的行号“%2”无效（Excel 的行号为 1 到 %3）")
                              .arg(m_lastRow)
                              .arg(number ? quote(number) : QString::number(value))
                              .arg(maxRows));
        // Numbers may repeat or go backwards here; only their range is checked.
        row->number = m_lastRow = int(value);
        m_inRow = true;
        // One before the first column, so that a first cell without a reference lands in column 0.
        m_column = -1;
        m_rowLength = 0;
        // These offsets refer to the row's text, which nextRow() empties, so they have to start
        // again with each row.
        m_countedBytes = 0;
        m_countedUnits = 0;
    }

    // A cell's reference, type and style, found in one pass over its attributes (a sheet has
    // millions of cells); the first of a name counts, as with XmlStream::attribute().
    struct CellAttributes {
        const char* reference = nullptr;
        const char* type = nullptr;
        const char* style = nullptr;
    };
    static CellAttributes cellAttributes(Attributes a)
    {
        CellAttributes found;
        // The array alternates names and values and ends with a null name.
        for (; *a; a += 2) {
            const std::string_view name(a[0]);
            // Any namespace prefix is dropped, so "x:r" is taken as "r".
            const size_t colon = name.rfind(':');
            const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
            const char** slot = local == "r" ? &found.reference : local == "t" ? &found.type : local == "s" ? &found.style : nullptr;
            if (slot && !*slot)
                *slot = a[1];
        }
        return found;
    }

    void startCell(Attributes a)
    {
        const CellAttributes attributes = cellAttributes(a);
        const char* reference = attributes.reference;
        int column = -1, ignoredRow = -1;
        // The row in the reference is checked for its form but not used: the enclosing <row>
        // decides where the cell goes.
        if (reference && !parseReference(reference, column, ignoredRow))
            m_reader.fail(QStringLiteral("第 %1 行的单元格引用“%2”无效或超出 Excel 的范围（最多 %3 列、%4 行）")
                              .arg(m_lastRow)
                              .arg(quote(reference))
                              .arg(maxColumns)
                              .arg(maxRows));
        // A cell without column letters follows the one before it: after column 29 comes 30. A
        // reference moves the position, and later cells without one count on from there.
        m_column = column >= 0 ? column : m_column + 1;
        // Only the step to the next column can get here, since parseReference() has already
        // refused a larger one.
        if (m_column >= maxColumns)
            m_reader.fail(QStringLiteral("第 %1 行的单元格超过 Excel 的 %2 列").arg(m_lastRow).arg(maxColumns));
        m_type = typeOf(attributes.type);
        // A missing or unreadable style falls back to 0, the first cell format.
        m_style = attributes.style ? std::max(int(boundedNumber(attributes.style, StylesHandler::maxFormats)), 0) : 0;
        m_text.clear();
        m_inCell = true;
        m_inInline = false;
        m_collecting = false;
        m_itemText.reset();
    }

    static Type typeOf(const char* type)
    {
        if (!type)
            return Type::Number;
        const std::string_view t(type);
        if (t == "s")
            return Type::Shared;
        if (t == "str")
            return Type::String;
        if (t == "inlineStr")
            return Type::InlineString;
        if (t == "b")
            return Type::Boolean;
        if (t == "e")
            return Type::Error;
        if (t == "d")
            return Type::Date;
        // An unknown type is read as a number, so text in such a cell ends in the "not a number"
        // message.
        return Type::Number;
    }

    [[noreturn]] void tooLong() const
    {
        m_reader.fail(QStringLiteral("%1的文字超过单元格的上限 %2 个字符")
                          .arg(where())
                          .arg(maxCellLength));
    }

    QString where() const
    {
        return QStringLiteral("第 %1 行第 %2 列（%3）").arg(m_lastRow).arg(m_column + 1).arg(cellReference(m_lastRow, m_column + 1));
    }

    // Text kept as it came, the UTF-8 appended to the row's: no QString for most of a sheet.
    QVariant utf8Cell(std::string_view utf8) const
    {
        // An offset instead of a pointer, because later cells append to the same text and may move
        // it. The cell can therefore be read only together with its row's text.
        const SheetText span{quint32(row->text.size()), quint32(utf8.size())};
        row->text.append(utf8);
        return QVariant::fromValue(span);
    }

    bool keptAsUtf8(std::string_view utf8) const { return m_reader.m_textsAsUtf8 && !hasEscape(utf8); }

    QVariant textValue(std::string_view utf8) const
    {
        if (keptAsUtf8(utf8)) {
            if (longerThan(utf8, maxCellLength))
                tooLong();
            // An empty text gives a null variant, which storeCell() leaves out like a cell without
            // a value.
            return utf8.empty() ? QVariant() : utf8Cell(utf8);
        }
        const QString text = cellText(utf8);
        if (text.size() > maxCellLength)
            tooLong();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }

    QVariant value() const
    {
        // Handled before the test for empty text, so that inline strings go through the length
        // check of textValue().
        if (m_type == Type::InlineString)
            return textValue(m_text);
        if (m_text.empty())
            return {};
        switch (m_type) {
        case Type::Shared: {
            // With no shared strings the largest index is -1, so every reference is refused. An
            // index that is not a plain number gives -1 as well.
            const qint64 index = boundedNumber(m_text, qint64(m_reader.m_stringStarts.size()) - 1);
            if (index < 0)
                m_reader.fail(QStringLiteral("%1引用了不存在的共享文字").arg(where()));
            const size_t start = m_reader.m_stringStarts[size_t(index)];
            // A string ends where the next one starts, and the last ends with the buffer. With
            // starts 0, 3, 3 and 8 bytes in all, string 0 has 3 bytes, string 1 none and string 2
            // five.
            const size_t end = size_t(index) + 1 < m_reader.m_stringStarts.size() ? m_reader.m_stringStarts[size_t(index) + 1]
                                                                                  : m_reader.m_strings.size();
            const std::string_view text = std::string_view(m_reader.m_strings).substr(start, end - start);
            if (text.empty())
                return {};
            // Unescaped when the strings were read.
            if (m_reader.m_textsAsUtf8)
                return utf8Cell(text);
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        case Type::String:
        case Type::Error: return keptAsUtf8(m_text) ? utf8Cell(m_text) : QVariant(cellText(m_text));
        case Type::Boolean: return m_text == "1" || m_text == "true";
        case Type::Date: {
            const QDateTime at = QDateTime::fromString(QString::fromUtf8(m_text.data(), qsizetype(m_text.size())), Qt::ISODate);
            // A time of midnight is taken as no time at all: "2024-03-05" gives a date,
            // "2024-03-05T08:30:00" a date with its time.
            return at.time() == QTime(0, 0) ? QVariant(at.date()) : QVariant(at);
        }
        case Type::Number:
        case Type::InlineString: break;
        }
        bool ok = false;
        const double number = parseNumber(m_text, ok);
        if (!ok)
            m_reader.fail(QStringLiteral("%1的“%2”不是数值").arg(where(), quote(m_text)));
        // Dates are stored as plain numbers, and only the style tells them apart. A style beyond
        // the table, or a workbook without styles, leaves the number as it is.
        if (size_t(m_style) < m_reader.m_dateStyles.size() && m_reader.m_dateStyles[size_t(m_style)])
            return dateFromSerial(number, m_reader.m_date1904);
        return number;
    }

    // The value is moved into the row, not copied: this runs for every cell of the sheet.
    void storeCell()
    {
        QVariant cell = value();
        // Leaving before the resize below means that empty cells at the end of a row do not widen
        // it.
        if (cell.isNull())
            return;
        const bool utf8 = SheetRow::isUtf8(cell);
        if (utf8 || cell.typeId() == QMetaType::QString) {
            if (!utf8)
                m_rowLength += static_cast<const QString*>(cell.constData())->size();
            // The texts kept as UTF-8 are counted by their bytes, never fewer than their
            // characters, and only counted exactly when that passes the limit.
            const qint64 limit = m_reader.m_limits.maxRowLength;
            // The sum takes the bytes not yet counted as one character each, so it can only be too
            // high. With a limit of 10, four "é" (8 bytes) pass; two more give 12, so all are
            // counted exactly as 6 and pass; five ASCII letters then make 11 and fail.
            if (m_rowLength + m_countedUnits + qint64(row->text.size() - m_countedBytes) > limit) {
                m_countedUnits += utf16Length(std::string_view(row->text).substr(m_countedBytes));
                // Moving the mark forward means that each byte is counted exactly once at most,
                // however many cells follow.
                m_countedBytes = row->text.size();
                if (m_rowLength + m_countedUnits > limit)
                    m_reader.fail(QStringLiteral("第 %1 行的文字超过 %2 个字符").arg(m_lastRow).arg(limit));
            }
        }
        // Only ever grows, because cells may come in any order. Columns skipped over stay null,
        // and a second cell for the same column replaces the first.
        if (m_column >= row->cells.size())
            row->cells.resize(m_column + 1);
        row->cells[m_column] = std::move(cell);
    }

    const XlsxSheetReader& m_reader;
    int m_depth = 0;
    int m_sheetDataDepth = 0;
    int m_lastRow = 0;
    // Kept apart from m_lastRow, which the file can hold still by repeating a number.
    int m_rowsSeen = 0;
    int m_column = -1;
    qint64 m_rowLength = 0; // of the row's QString cells
    // Of the row's UTF-8 text, the bytes counted exactly so far and their UTF-16 length.
    size_t m_countedBytes = 0;
    qint64 m_countedUnits = 0;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inInline = false;
    bool m_collecting = false;
    Type m_type = Type::Number;
    int m_style = 0;
    StringItemText m_itemText;
    std::string m_text;
};

XlsxSheetReader::XlsxSheetReader(const QString& path, const Limits& limits)
    : m_name(path), m_limits(limits), m_zip(std::make_unique<ZipArchive>(path, limits.zip))
{
    open();
}

XlsxSheetReader::XlsxSheetReader(const QByteArray& bytes, const QString& name, const Limits& limits)
    : m_name(name), m_limits(limits), m_zip(std::make_unique<ZipArchive>(bytes, limits.zip))
{
    open();
}

XlsxSheetReader::~XlsxSheetReader()
{
    // The parser goes before the device it reads. When open() throws, this body does not run and
    // the members are destroyed in reverse order of declaration, so the archive must stay declared
    // before the device, and the device before the parser.
    m_sheetXml.reset();
    m_sheetFile.reset(); // before the archive it reads from
}

void XlsxSheetReader::open()
{
    if (!m_zip->isOpen())
        fail(QStringLiteral("文件已损坏或不是 xlsx 工作簿"));
    try {
        // The sheet comes last because its cells are resolved while it is parsed: they need the
        // date flags, the shared strings and the date system in place.
        const Parts parts = findParts();
        readStyles(parts.styles);
        readSharedStrings(parts.sharedStrings);
        openSheet(parts.sheet);
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("内存不足，无法读取工作簿的结构"));
    }
}

void XlsxSheetReader::fail(const QString& reason) const
{
    // Throws in every case; the callers rely on that and go on without a check of their own.
    throw AppError(QStringLiteral("无法读取电子表格文件“%1”：%2。").arg(m_name, reason));
}

// An optional part that is missing gives null.
std::unique_ptr<QIODevice> XlsxSheetReader::openPart(const QString& name, bool required)
{
    auto part = m_zip->openEntry(name);
    if (!part && required)
        fail(QStringLiteral("缺少“%1”部分，不是 xlsx 工作簿").arg(name));
    return part;
}

namespace {

// Reads a whole part through `handler`; damage is told with the part's name.
void parsePart(QIODevice& part, XmlStream::Handler& handler, const std::function<void(const QString&)>& fail)
{
    try {
        XmlStream xml(part, handler);
        // run() gives true for a pause. The handlers used here never ask for one, so the loop just
        // reads to the end.
        while (xml.run()) {
        }
    } catch (const XmlStream::Error& e) {
        fail(e.reason());
    }
}

} // namespace

XlsxSheetReader::Parts XlsxSheetReader::findParts()
{
    const auto failIn = [this](const QString& part) {
        // The part's name is captured by value, as the returned function outlives the call that
        // made it.
        return [this, part](const QString& reason) { fail(QStringLiteral("“%1”已损坏：%2").arg(part, reason)); };
    };
    WorkbookHandler workbook;
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    // The opened part is a temporary that lives until the end of this statement, which covers the
    // whole parse.
    parsePart(*openPart(workbookName, true), workbook, failIn(workbookName));
    if (workbook.firstSheetId.isEmpty())
        fail(QStringLiteral("找不到工作表"));
    m_date1904 = workbook.date1904;

    Parts parts;
    // The parts' default names are in place already, and a relationship overrides them.
    RelationshipsHandler relationships(workbook.firstSheetId, parts.sheet, parts.sharedStrings, parts.styles);
    const QString relationshipsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    parsePart(*openPart(relationshipsName, true), relationships, failIn(relationshipsName));
    if (parts.sheet.isEmpty())
        fail(QStringLiteral("找不到第一个工作表"));
    return parts;
}

void XlsxSheetReader::readSharedStrings(const QString& name)
{
    const auto part = openPart(name, false);
    // A workbook without shared strings is valid; a cell that still refers to one fails in
    // SheetHandler::value().
    if (!part)
        return;
    SharedStringsHandler handler(m_strings, m_stringStarts, m_limits);
    parsePart(*part, handler, [this](const QString& reason) { fail(QStringLiteral("共享文字已损坏：%1").arg(reason)); });
}

void XlsxSheetReader::readStyles(const QString& name)
{
    const auto part = openPart(name, false);
    // Without styles there are no date flags, and every number stays a number.
    if (!part)
        return;
    StylesHandler handler(m_dateStyles);
    parsePart(*part, handler, [this](const QString& reason) { fail(QStringLiteral("单元格格式已损坏：%1").arg(reason)); });
}

void XlsxSheetReader::openSheet(const QString& name)
{
    auto entry = m_zip->openEntry(name);
    if (!entry)
        fail(QStringLiteral("缺少工作表“%1”").arg(name));
    // The sheet is most of the workbook: it inflates on a thread of its own while it is parsed.
    m_sheetFile = std::make_unique<ReadAheadDevice>(std::move(entry));
    // The handler and the stream need each other: the stream is built on the handler, which then
    // gets the stream's address, all before the first run().
    m_sheet = std::make_unique<SheetHandler>(*this);
    m_sheetXml = std::make_unique<XmlStream>(*m_sheetFile, *m_sheet);
    m_sheet->stream = m_sheetXml.get();
    SheetRow ignored;
    // Stands in for a caller's row, as none has been asked for yet; the parse pauses at the sheet
    // data, before the first row.
    m_sheet->row = &ignored;
    try {
        // A pause means that the sheet data was reached. Running through to the end means that the
        // sheet has none.
        if (!m_sheetXml->run())
            fail(QStringLiteral("工作表没有数据部分"));
    } catch (const XmlStream::Error& e) {
        fail(QStringLiteral("工作表已损坏：%1").arg(e.reason()));
    }
    // The local row ends with this function, so the handler must not keep its address.
    m_sheet->row = nullptr;
    m_rowCountHint = m_sheet->rowCountHint;
}

bool XlsxSheetReader::nextRow(SheetRow& row)
{
    // Stays set after a failure too, so a broken parse is not resumed: later calls just give
    // false.
    if (m_atEnd)
        return false;
    // Emptied but reused from row to row. Text spans from the previous row become invalid here, so
    // the caller must be done with them before asking for the next.
    row.cells.clear();
    row.text.clear();
    m_sheet->row = &row;
    try {
        while (m_sheetXml->run()) {
            // A pause without a finished row just continues the parse.
            if (m_sheet->rowReady) {
                m_sheet->rowReady = false;
                return true;
            }
        }
        m_atEnd = true;
        // The document ended, but the sheet data did not close: without this test a cut-off sheet
        // would pass for a shorter one.
        if (!m_sheet->sheetEnded)
            fail(QStringLiteral("工作表在第 %1 行之后数据不完整").arg(m_sheet->lastRow()));
        return false;
    } catch (const XmlStream::Error& e) {
        m_atEnd = true;
        fail(QStringLiteral("工作表在第 %1 行附近已损坏：%2").arg(m_sheet->lastRow()).arg(e.reason()));
    } catch (const std::bad_alloc&) {
        m_atEnd = true;
        fail(QStringLiteral("内存不足，读到第 %1 行第 %2 列").arg(m_sheet->lastRow()).arg(m_sheet->column() + 1));
    } catch (...) {
        // Errors raised by fail() inside the handler pass through here; they already carry their
        // message, so only the end is noted.
        m_atEnd = true;
        throw;
    }
}
