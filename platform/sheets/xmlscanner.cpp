// SPDX-License-Identifier: GPL-2.0-or-later
#include "xmlscanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <expat.h>

namespace {

constexpr size_t kChunk = 64 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a byte may be: a bit each for the start of a name, the rest of a name, and text that
// needs no decoding.
enum : unsigned char { kNameStart = 1, kName = 2, kPlain = 4 };

constexpr auto kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        const int lower = c | 0x20;
        const bool start = (lower >= 'a' && lower <= 'z') || c == '_' || c == ':' || c >= 0x80;
        kinds[size_t(c)] = (start ? kNameStart | kName : 0) | ((c >= '0' && c <= '9') || c == '.' || c == '-' ? kName : 0)
                           | (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != ']' ? kPlain : 0);
    }
    return kinds;
}();

bool isNameStart(unsigned char c)
{
    return kByteKinds[c] & kNameStart;
}

bool isNameChar(unsigned char c)
{
    return kByteKinds[c] & kName;
}

bool isPlain(unsigned char c)
{
    return kByteKinds[c] & kPlain;
}

qint64 countLines(const char* from, const char* to)
{
    qint64 lines = 0;
    while (const void* found = std::memchr(from, '\n', size_t(to - from))) {
        ++lines;
        from = static_cast<const char*>(found) + 1;
    }
    return lines;
}

bool isXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Bytes of the character at `p`: 0 when it is not one XML allows (a control character, malformed
// or overlong UTF-8, a surrogate, U+FFFE, U+FFFF), -1 when `end` cuts it off.
int charLength(const char* p, const char* end)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const unsigned char c = u[0];
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    int length;
    quint32 code;
    if (c < 0xC2)
        return 0;
    if (c < 0xE0)
        length = 2, code = c & 0x1F;
    else if (c < 0xF0)
        length = 3, code = c & 0x0F;
    else if (c < 0xF5)
        length = 4, code = c & 0x07;
    else
        return 0;
    const ptrdiff_t available = std::min<ptrdiff_t>(length, end - p);
    for (ptrdiff_t i = 1; i < available; ++i) {
        if ((u[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (u[i] & 0x3F);
    }
    if (available < length)
        return -1;
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || !isXmlChar(code))
        return 0;
    return length;
}

size_t writeUtf8(char* out, quint32 code)
{
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = char(0xC0 | code >> 6);
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = char(0xE0 | code >> 12);
        out[1] = char(0x80 | (code >> 6 & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | code >> 18);
    out[1] = char(0x80 | (code >> 12 & 0x3F));
    out[2] = char(0x80 | (code >> 6 & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

// Compared inline: the names of a sheet are a letter or two, and a call costs more than that.
bool startsWithBytes(const char* bytes, std::string_view name)
{
    for (const char c : name)
        if (*bytes++ != c)
            return false;
    return true;
}

std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x | 0x20 : x) == (y >= 'A' && y <= 'Z' ? y | 0x20 : y);
           });
}

// The XML declaration's inside ("version='1.0' encoding='UTF-8' standalone='yes'") when it is of
// the plain kind this reader takes: version 1.0, UTF-8 or no encoding named.
bool plainDeclaration(std::string_view d)
{
    static constexpr std::string_view names[] = {"version", "encoding", "standalone"};
    size_t p = 0;
    size_t next = 0; // the pseudo-attributes come in this order, version first
    for (;;) {
        const size_t space = p;
        while (p < d.size() && isSpace(d[p]))
            ++p;
        if (p == d.size())
            return next > 0;
        if (p == space)
            return false;
        const size_t nameStart = p;
        while (p < d.size() && d[p] >= 'a' && d[p] <= 'z')
            ++p;
        const auto found = std::find(std::begin(names), std::end(names), d.substr(nameStart, p - nameStart));
        const size_t index = size_t(found - std::begin(names));
        if (found == std::end(names) || index < next || (next == 0 && index != 0))
            return false;
        next = index + 1;
        while (p < d.size() && isSpace(d[p]))
            ++p;
        if (p == d.size() || d[p] != '=')
            return false;
        ++p;
        while (p < d.size() && isSpace(d[p]))
            ++p;
        if (p == d.size() || (d[p] != '"' && d[p] != '\''))
            return false;
        const size_t close = d.find(d[p], p + 1);
        if (close == std::string_view::npos)
            return false;
        const std::string_view value = d.substr(p + 1, close - p - 1);
        p = close + 1;
        if ((index == 0 && value != "1.0") || (index == 1 && !equalsIgnoringCase(value, "UTF-8"))
            || (index == 2 && value != "yes" && value != "no"))
            return false;
    }
}

} // namespace

XmlScanner::XmlScanner(QIODevice& device, XmlStream::Handler& handler)
    : m_device(device), m_handler(handler), m_buffer(kChunk)
{
}

bool XmlScanner::begin()
{
    while (m_end < 64 && more()) {
    }
    const std::string_view head(m_buffer.data(), m_end);
    size_t start = head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // UTF-16 and UTF-32 show a zero byte or their byte order mark among the first four bytes.
    if (head.substr(start, 4).find('\0') != std::string_view::npos || head.starts_with("\xFE\xFF")
        || head.starts_with("\xFF\xFE"))
        return false;
    if (head.substr(start).starts_with("<?xml") && head.size() > start + 5 && isSpace(head[start + 5])) {
        const size_t close = head.find("?>", start);
        if (close == std::string_view::npos || !plainDeclaration(head.substr(start + 5, close - start - 5)))
            return false;
        start = close + 2;
    }
    m_pos = start;
    return true;
}

bool XmlScanner::run()
{
    if (m_ended)
        return false;
    m_paused = false;
    try {
        for (;;) {
            if (m_pendingEnd) {
                m_pendingEnd = false;
                endElement();
            } else if (!step()) {
                m_ended = true;
                return false;
            }
            if (m_stopped) {
                m_ended = true;
                return false;
            }
            if (m_paused)
                return true;
        }
    } catch (...) {
        m_ended = true;
        throw;
    }
}

// One piece of the document, which may or may not reach the handler; false at its end.
bool XmlScanner::step()
{
    if (m_pos == m_end && !more()) {
        if (!m_rootSeen || !m_nameStarts.empty())
            fail(XML_ERROR_NO_ELEMENTS, m_pos);
        return false;
    }
    if (m_buffer[m_pos] != '<') {
        text();
    } else if (!markup()) {
        // The token goes on past what has been read.
        checkTokenLength(m_pos);
        if (!more())
            fail(XML_ERROR_UNCLOSED_TOKEN, m_pos);
    }
    return true;
}

// Drops what has been scanned and reads on; false at the device's end.
bool XmlScanner::more()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_linesBefore += countLines(m_buffer.data(), m_buffer.data() + m_pos);
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // A token longer than one read is read on in ever larger reads, so that scanning it again from
    // its start costs at most as much again.
    const size_t want = std::clamp(m_end, kChunk, size_t(maxToken));
    if (m_buffer.size() < m_end + want)
        m_buffer.resize(m_end + want);
    const qint64 n = m_device.read(m_buffer.data() + m_end, qint64(want));
    if (n < 0)
        throw XmlStream::Error(m_device.errorString());
    m_end += size_t(n);
    m_eof = n == 0;
    return n > 0;
}

void XmlScanner::checkTokenLength(size_t start) const
{
    if (m_end - start > size_t(maxToken))
        throw XmlStream::tokenTooLong(maxToken);
}

void XmlScanner::fail(int expatCode, size_t at) const
{
    const char* begin = m_buffer.data();
    const char* where = begin + std::min(at, m_end);
    const char* lineStart = where;
    while (lineStart > begin && lineStart[-1] != '\n')
        --lineStart;
    throw XmlStream::malformed(m_linesBefore + countLines(begin, where) + 1, where - lineStart,
                               XML_ErrorString(XML_Error(expatCode)));
}

// Text up to the next tag, decoded in place; what the buffer cuts off (a reference, a character,
// a line end) waits for the next read.
void XmlScanner::text()
{
    const char* base = m_buffer.data();
    const void* tag = std::memchr(base + m_pos, '<', m_end - m_pos);
    const size_t to = tag ? size_t(static_cast<const char*>(tag) - base) : m_end;
    size_t written = 0;
    const size_t from = m_pos;
    const size_t done = decode(from, to, written, false, tag || m_eof);
    if (done == from) {
        checkTokenLength(from);
        more();
        return;
    }
    m_pos = done;
    if (m_nameStarts.empty())
        outsideRoot(from, written);
    else if (written > from)
        m_handler.characters(std::string_view(base + from, written - from));
}

// Only white space may stand before and after the root element.
void XmlScanner::outsideRoot(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (!isSpace(m_buffer[i]))
            fail(m_rootSeen ? XML_ERROR_JUNK_AFTER_DOC_ELEMENT : XML_ERROR_SYNTAX, i);
}

// Decodes [from, to) in place: references, line ends (and in an attribute value, white space as
// a space), characters checked. `written` is the end of the decoded text; the return value is
// where decoding stopped, short of `to` only when not `final` and the rest is cut off.
size_t XmlScanner::decode(size_t from, size_t to, size_t& written, bool attribute, bool final)
{
    char* b = m_buffer.data();
    size_t r = from;
    while (r < to && isPlain(static_cast<unsigned char>(b[r])))
        ++r;
    size_t w = r;
    while (r < to) {
        const unsigned char c = static_cast<unsigned char>(b[r]);
        if (isPlain(c)) {
            b[w++] = char(c);
            ++r;
        } else if (c == '&') {
            // A reference is a name or a number up to ';'.
            size_t end = r + 1;
            while (end < to && (isNameChar(static_cast<unsigned char>(b[end])) || (end == r + 1 && b[end] == '#')))
                ++end;
            if (end == to && !final)
                break;
            if (end == to || b[end] != ';' || end == r + 1)
                fail(XML_ERROR_INVALID_TOKEN, r);
            const std::string_view name(b + r + 1, end - r - 1);
            if (name[0] == '#') {
                const bool hex = name.size() > 1 && name[1] == 'x';
                const std::string_view digits = name.substr(hex ? 2 : 1);
                if (digits.empty())
                    fail(XML_ERROR_INVALID_TOKEN, r);
                quint32 code = 0;
                for (const char d : digits) {
                    int value;
                    if (d >= '0' && d <= '9')
                        value = d - '0';
                    else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                        value = (d | 0x20) - 'a' + 10;
                    else
                        fail(XML_ERROR_INVALID_TOKEN, r);
                    code = code * (hex ? 16 : 10) + quint32(value);
                    if (code > 0x10FFFF)
                        fail(XML_ERROR_BAD_CHAR_REF, r);
                }
                if (!isXmlChar(code))
                    fail(XML_ERROR_BAD_CHAR_REF, r);
                // "&#N;" is never shorter than the UTF-8 it stands for.
                w += writeUtf8(b + w, code);
            } else {
                char replacement;
                if (name == "amp")
                    replacement = '&';
                else if (name == "lt")
                    replacement = '<';
                else if (name == "gt")
                    replacement = '>';
                else if (name == "quot")
                    replacement = '"';
                else if (name == "apos")
                    replacement = '\'';
                else
                    fail(isNameStart(static_cast<unsigned char>(name[0])) ? XML_ERROR_UNDEFINED_ENTITY : XML_ERROR_INVALID_TOKEN, r);
                b[w++] = replacement;
            }
            r = end + 1;
        } else if (c == '\r') {
            if (r + 1 == to && !final)
                break;
            b[w++] = attribute ? ' ' : '\n';
            r += r + 1 < to && b[r + 1] == '\n' ? 2 : 1;
        } else if (c == '\t' || c == '\n') {
            b[w++] = attribute ? ' ' : char(c);
            ++r;
        } else if (c == ']') {
            if (!attribute) {
                if (r + 2 >= to && !final)
                    break;
                if (r + 2 < to && b[r + 1] == ']' && b[r + 2] == '>')
                    fail(XML_ERROR_INVALID_TOKEN, r);
            }
            b[w++] = ']';
            ++r;
        } else if (c == '<') {
            fail(XML_ERROR_INVALID_TOKEN, r); // in an attribute value
        } else {
            const int length = charLength(b + r, b + to);
            if (length < 0 && !final)
                break;
            if (length <= 0)
                fail(length < 0 ? XML_ERROR_PARTIAL_CHAR : XML_ERROR_INVALID_TOKEN, r);
            // Text without references stays where it is: most Chinese cells.
            if (w != r)
                std::memmove(b + w, b + r, size_t(length));
            w += size_t(length);
            r += size_t(length);
        }
    }
    written = w;
    return r;
}

// Characters of a comment or processing instruction: checked, not kept.
void XmlScanner::validate(size_t from, size_t to)
{
    const char* b = m_buffer.data();
    for (size_t i = from; i < to;) {
        const int length = charLength(b + i, b + to);
        if (length <= 0)
            fail(XML_ERROR_INVALID_TOKEN, i);
        i += size_t(length);
    }
}

size_t XmlScanner::parseName(size_t at, size_t end) const
{
    const char* b = m_buffer.data();
    size_t p = at;
    while (p < end) {
        const auto c = static_cast<unsigned char>(b[p]);
        if (c < 0x80) {
            if (!(p == at ? isNameStart(c) : isNameChar(c)))
                break;
            ++p;
        } else {
            const int length = charLength(b + p, b + end);
            if (length < 0 && end == m_end)
                return end; // cut off by the end of the bytes read
            if (length <= 0)
                fail(XML_ERROR_INVALID_TOKEN, p);
            p += size_t(length);
        }
    }
    return p;
}

// A token starting with '<'; false when it goes on past the bytes read.
bool XmlScanner::markup()
{
    const size_t at = m_pos;
    const std::string_view rest(m_buffer.data() + at, m_end - at);
    if (rest.size() < 2)
        return false;
    switch (rest[1]) {
    case '/': return endTag(at);
    case '?': return instruction(at);
    case '!':
        if (rest.size() < 4)
            return false;
        if (rest.starts_with("<!--"))
            return comment(at);
        if (rest.size() < 9)
            return false;
        if (rest.starts_with("<![CDATA["))
            return cdata(at);
        if (rest.starts_with("<!DOCTYPE") && !m_rootSeen)
            throw XmlStream::withDoctype();
        fail(XML_ERROR_INVALID_TOKEN, at);
    default: return startTag(at);
    }
}

bool XmlScanner::startTag(size_t at)
{
    char* b = m_buffer.data();
    // The tag's layout first, touching nothing: it may go on past the bytes read, and is then
    // scanned again once they are.
    const size_t nameEnd = parseName(at + 1, m_end);
    if (nameEnd == m_end)
        return false;
    if (nameEnd == at + 1)
        fail(XML_ERROR_INVALID_TOKEN, at);
    m_spans.clear();
    bool empty = false;
    size_t p = nameEnd;
    for (;;) {
        const size_t space = p;
        while (p < m_end && isSpace(b[p]))
            ++p;
        if (p == m_end)
            return false;
        if (b[p] == '>')
            break;
        if (b[p] == '/') {
            if (p + 1 == m_end)
                return false;
            if (b[p + 1] != '>')
                fail(XML_ERROR_INVALID_TOKEN, p);
            empty = true;
            ++p;
            break;
        }
        if (p == space)
            fail(XML_ERROR_INVALID_TOKEN, p);
        const size_t name = p;
        p = parseName(p, m_end);
        if (p == m_end)
            return false;
        if (p == name)
            fail(XML_ERROR_INVALID_TOKEN, p);
        const size_t nameEnd = p;
        while (p < m_end && isSpace(b[p]))
            ++p;
        if (p == m_end)
            return false;
        if (b[p] != '=')
            fail(XML_ERROR_INVALID_TOKEN, p);
        ++p;
        while (p < m_end && isSpace(b[p]))
            ++p;
        if (p == m_end)
            return false;
        if (b[p] != '"' && b[p] != '\'')
            fail(XML_ERROR_INVALID_TOKEN, p);
        const void* closingQuote = std::memchr(b + p + 1, b[p], m_end - p - 1);
        if (!closingQuote)
            return false;
        const size_t valueEnd = size_t(static_cast<const char*>(closingQuote) - b);
        m_spans.push_back({name, nameEnd, p + 1, valueEnd});
        p = valueEnd + 1;
    }
    const size_t close = p;
    if (m_rootSeen && m_nameStarts.empty())
        fail(XML_ERROR_JUNK_AFTER_DOC_ELEMENT, at);

    // Then the values decoded and every name and value ended by a null, in place.
    m_attributes.clear();
    m_attributeNames.clear();
    for (const auto& [name, nameEnd, value, valueEnd] : m_spans) {
        size_t written = 0;
        decode(value, valueEnd, written, true, true);
        b[nameEnd] = '\0';
        b[written] = '\0';
        m_attributeNames.emplace_back(b + name, nameEnd - name);
        m_attributes.push_back(b + name);
        m_attributes.push_back(b + value);
    }
    m_attributes.push_back(nullptr);
    // Few attributes are compared pair by pair, many sorted: a hostile tag may hold millions.
    auto& names = m_attributeNames;
    bool duplicate = false;
    if (names.size() <= 16) {
        // Names of a letter or two: compared inline rather than through memcmp.
        const auto same = [](std::string_view a, std::string_view b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
        for (size_t i = 0; i < names.size() && !duplicate; ++i)
            for (size_t j = i + 1; j < names.size() && !duplicate; ++j)
                duplicate = same(names[i], names[j]);
    } else {
        std::sort(names.begin(), names.end());
        duplicate = std::adjacent_find(names.begin(), names.end()) != names.end();
    }
    if (duplicate)
        fail(XML_ERROR_DUPLICATE_ATTRIBUTE, at);

    const std::string_view name(b + at + 1, nameEnd - at - 1);
    if (m_names.size() + name.size() > size_t(maxToken))
        throw XmlStream::Error(QStringLiteral("XML 元素嵌套过深"));
    m_nameStarts.push_back(m_names.size());
    m_names.append(name);
    m_rootSeen = true;
    m_pos = close + 1;
    m_handler.startElement(localName(name), m_attributes.data());
    if (empty) {
        if (m_paused || m_stopped)
            m_pendingEnd = true;
        else
            endElement();
    } else if (!m_paused && !m_stopped) {
        plainContent();
    }
    return true;
}

// Most elements of a sheet hold plain text and nothing else ("<t>鲁B12345</t>", "<v>3</v>"). When
// the text needs no decoding and the end tag follows it plainly, both are taken here at once,
// checked as text() and endTag() would check them; anything else is left to them.
void XmlScanner::plainContent()
{
    const char* b = m_buffer.data();
    size_t p = m_pos;
    while (p < m_end) {
        const auto c = static_cast<unsigned char>(b[p]);
        if (isPlain(c) || c == '\t' || c == '\n') {
            ++p;
        } else if (c >= 0x80) {
            const int length = charLength(b + p, b + m_end);
            if (length <= 0)
                return;
            p += size_t(length);
        } else {
            break;
        }
    }
    const std::string_view open = std::string_view(m_names).substr(m_nameStarts.back());
    if (m_end - p < open.size() + 3 || b[p] != '<' || b[p + 1] != '/' || b[p + 2 + open.size()] != '>'
        || !startsWithBytes(b + p + 2, open))
        return;
    if (p > m_pos) {
        const size_t from = m_pos;
        m_pos = p;
        m_handler.characters(std::string_view(b + from, p - from));
        if (m_paused || m_stopped)
            return;
    }
    m_pos = p + open.size() + 3;
    endElement();
}

bool XmlScanner::endTag(size_t at)
{
    const char* b = m_buffer.data();
    const void* found = std::memchr(b + at + 2, '>', m_end - at - 2);
    if (!found)
        return false;
    const size_t close = size_t(static_cast<const char*>(found) - b);
    // Mostly the open element's name, checked when it was opened: compared, not parsed again.
    const std::string_view open = m_nameStarts.empty() ? std::string_view() : std::string_view(m_names).substr(m_nameStarts.back());
    size_t nameEnd = at + 2 + open.size();
    if (open.empty() || nameEnd > close || !startsWithBytes(b + at + 2, open) || (nameEnd < close && !isSpace(b[nameEnd]))) {
        nameEnd = parseName(at + 2, close);
        if (nameEnd == at + 2)
            fail(XML_ERROR_INVALID_TOKEN, at);
    }
    size_t p = nameEnd;
    while (p < close && isSpace(b[p]))
        ++p;
    if (p != close)
        fail(XML_ERROR_INVALID_TOKEN, p);
    if (m_nameStarts.empty())
        fail(m_rootSeen ? XML_ERROR_JUNK_AFTER_DOC_ELEMENT : XML_ERROR_INVALID_TOKEN, at);
    if (open != std::string_view(b + at + 2, nameEnd - at - 2))
        fail(XML_ERROR_TAG_MISMATCH, at);
    m_pos = close + 1;
    endElement();
    return true;
}

void XmlScanner::endElement()
{
    m_handler.endElement(localName(std::string_view(m_names).substr(m_nameStarts.back())));
    m_names.resize(m_nameStarts.back());
    m_nameStarts.pop_back();
}

bool XmlScanner::comment(size_t at)
{
    const std::string_view rest(m_buffer.data() + at + 4, m_end - at - 4);
    const size_t close = rest.find("-->");
    if (close == std::string_view::npos)
        return false;
    const std::string_view body = rest.substr(0, close);
    if (body.find("--") != std::string_view::npos || body.ends_with('-'))
        fail(XML_ERROR_INVALID_TOKEN, at);
    validate(at + 4, at + 4 + close);
    m_pos = at + 4 + close + 3;
    return true;
}

bool XmlScanner::instruction(size_t at)
{
    const std::string_view rest(m_buffer.data() + at + 2, m_end - at - 2);
    const size_t close = rest.find("?>");
    if (close == std::string_view::npos)
        return false;
    const size_t targetEnd = parseName(at + 2, at + 2 + close);
    if (targetEnd == at + 2)
        fail(XML_ERROR_INVALID_TOKEN, at);
    // The declaration was taken by begin(); "xml" anywhere else is misplaced.
    if (equalsIgnoringCase(rest.substr(0, targetEnd - at - 2), "xml"))
        fail(XML_ERROR_MISPLACED_XML_PI, at);
    if (targetEnd < at + 2 + close && !isSpace(m_buffer[targetEnd]))
        fail(XML_ERROR_INVALID_TOKEN, targetEnd);
    validate(targetEnd, at + 2 + close);
    m_pos = at + 2 + close + 2;
    return true;
}

bool XmlScanner::cdata(size_t at)
{
    if (m_nameStarts.empty())
        fail(m_rootSeen ? XML_ERROR_JUNK_AFTER_DOC_ELEMENT : XML_ERROR_INVALID_TOKEN, at);
    const std::string_view rest(m_buffer.data() + at + 9, m_end - at - 9);
    const size_t close = rest.find("]]>");
    if (close == std::string_view::npos)
        return false;
    // No references here: line ends and characters only.
    char* b = m_buffer.data();
    const size_t from = at + 9, to = from + close;
    size_t w = from;
    for (size_t r = from; r < to;) {
        if (b[r] == '\r') {
            b[w++] = '\n';
            r += r + 1 < to && b[r + 1] == '\n' ? 2 : 1;
            continue;
        }
        const int length = charLength(b + r, b + to);
        if (length <= 0)
            fail(XML_ERROR_INVALID_TOKEN, r);
        std::memmove(b + w, b + r, size_t(length));
        w += size_t(length);
        r += size_t(length);
    }
    m_pos = to + 3;
    if (w > from)
        m_handler.characters(std::string_view(b + from, w - from));
    return true;
}
