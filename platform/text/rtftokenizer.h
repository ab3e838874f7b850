// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Rtf {

// One piece of RTF syntax. Text never holds a backslash, a brace or a line break.
struct Token {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, HexByte, Text };
    Kind kind = End;
    QByteArrayView word; // Word: the letters of the control word
    bool hasParam = false;
    int param = 0;       // Word: its numeric parameter; HexByte: the byte
    char symbol = 0;     // Symbol: the character after the backslash
    QByteArrayView text; // Text: a run of plain bytes
};

// Splits RTF into tokens. Malformed input yields tokens too (a lone backslash at the end is
// dropped, a bad \' escape is skipped); binary data after \binN is passed over unseen.
class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView input) : m_in(input) {}
    Token next();

private:
    Token controlWord();
    QByteArrayView m_in;
    qsizetype m_pos = 0;
};

} // namespace Rtf
