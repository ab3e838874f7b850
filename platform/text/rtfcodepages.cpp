// SPDX-License-Identifier: GPL-2.0-or-later
#include "rtfcodepages.h"

#include <QStringDecoder>

namespace Rtf {

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 134: return 936;   // GB2312 / GBK
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Eastern European
    default: return 0;      // default, symbol, OEM and the rest: the document's code page
    }
}

namespace {

QByteArray decoderName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    case 437: return "IBM437";
    case 850: return "IBM850";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    const auto flags = QStringDecoder::Flag::Stateless;
    QStringDecoder decoder(decoderName(codePage).constData(), flags);
    if (!decoder.isValid())
        decoder = QStringDecoder("GBK", flags);
    QString text = decoder.decode(bytes);
    // A lead byte cut off from its trail byte vanishes silently: show that something was lost.
    if (decoder.hasError() && !text.endsWith(QChar::ReplacementCharacter))
        text += QChar::ReplacementCharacter;
    return text;
}

} // namespace Rtf
