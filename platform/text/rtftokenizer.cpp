// SPDX-License-Identifier: GPL-2.0-or-later
#include "rtftokenizer.h"

#include <algorithm>
#include <limits>

namespace Rtf {

namespace {

// Cuts RTF bytes into tokens, one per call of next(), with m_pos as the only state that moves
// between calls. A letter after a backslash hands over to controlWord(); other escapes are handled
// in next() itself. Word and text in a token are views into the input, so the input must outlive
// them. At the end of the input, each further call gives an End token.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Longer words and parameters than these are not RTF; they are cut rather than trusted.
constexpr qsizetype maxWordLength = 32;
// Ten digits fit easily in the qint64 that controlWord() adds them up in, though not always in an
// int.
constexpr qsizetype maxParamDigits = 10;

} // namespace

Token Tokenizer::next()
{
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos];
        if (c == '\r' || c == '\n' || c == '\0') {
            ++m_pos;
            continue;
        }
        if (c == '{' || c == '}') {
            ++m_pos;
            Token t;
            t.kind = c == '{' ? Token::GroupOpen : Token::GroupClose;
            return t;
        }
        if (c != '\\') {
            const qsizetype start = m_pos;
            while (m_pos < m_in.size()) {
                const char d = m_in[m_pos];
                if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\0')
                    break;
                ++m_pos;
            }
            Token t;
            t.kind = Token::Text;
            t.text = m_in.sliced(start, m_pos - start);
            return t;
        }
        ++m_pos; // the backslash
        if (m_pos >= m_in.size())
            break;
        const char s = m_in[m_pos];
        if (isLetter(s))
            return controlWord();
        ++m_pos;
        if (s == '\'') {
            int value = 0;
            int digits = 0;
            // Stops at the first byte that is not a hex digit and leaves it for the next token:
            // \'b0 gives 11 * 16 + 0 = 176.
            for (; digits < 2 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0; ++digits)
                value = value * 16 + hexValue(m_in[m_pos++]);
            if (digits < 2)
                continue; // a broken escape is dropped with the digits it has
            Token t;
            t.kind = Token::HexByte;
            t.param = value;
            return t;
        }
        Token t;
        t.kind = Token::Symbol;
        // A backslash before a line break is a paragraph mark.
        t.symbol = (s == '\r' || s == '\n') ? '\n' : s;
        return t;
    }
    return {};
}

Token Tokenizer::controlWord()
{
    Token t;
    t.kind = Token::Word;
    const qsizetype start = m_pos;
    // Passes over all the letters, even beyond the length kept, so the rest of an overlong word
    // does not turn up as text.
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
        ++m_pos;
    t.word = m_in.sliced(start, std::min(m_pos - start, maxWordLength));

    // A minus sign belongs to the word only if a digit follows; otherwise it stays in the input as
    // text.
    const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]);
    if (negative)
        ++m_pos;
    if (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        qint64 value = 0;
        qsizetype digits = 0;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            if (digits++ < maxParamDigits)
                value = value * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        // Clamped before the sign is applied, so both signs fit an int: 4294967295 becomes
        // 2147483647.
        value = std::min<qint64>(value, std::numeric_limits<int>::max());
        t.hasParam = true;
        t.param = int(negative ? -value : value);
    }
    // One space ends the word and is part of it; a second one is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;

    if (t.word == "bin" && t.param > 0)
        m_pos += std::min<qsizetype>(t.param, m_in.size() - m_pos);
    return t;
}

} // namespace Rtf
