// SPDX-License-Identifier: GPL-2.0-or-later
// GBK text, the list files, plate lengths in GBK bytes (what the plate prefix guard measures)
// and pattern replacement, with the properties the callers rely on.
#include "fuzzsupport.h"
#include "gbktext.h"
#include "textreplace.h"

#include <QRegularExpression>

namespace {

// The patterns the program replaces with: xlsx escapes, report [field] expressions, SQL
// literals, and one that matches the empty string between every character.
const QRegularExpression& pattern(uint8_t which)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("_x([0-9A-Fa-f]{4})_")),
        QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")),
        QRegularExpression(QStringLiteral("'(?:[^']|'')*'")),
        QRegularExpression(QStringLiteral("x*")),
    };
    return patterns[which % std::size(patterns)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t limit = in.byte();
    const uint8_t which = in.byte();
    const QByteArray bytes = in.rest();

    const QString text = Gbk::decode(bytes);
    const QByteArray encoded = Gbk::encode(text);
    fuzzCheck(Gbk::byteLength(text) == encoded.size(), "byteLength is the encoded size");
    fuzzCheck(Gbk::decode(encoded) == Gbk::decode(Gbk::encode(Gbk::decode(encoded))), "GBK round trip is stable");

    // A plate of at most `limit` bytes: the characters kept fit, one more would not.
    const qsizetype kept = Gbk::charsInBytes(text, limit);
    fuzzCheck(kept >= 0 && kept <= text.size(), "charsInBytes stays inside the text");
    fuzzCheck(Gbk::byteLength(text.left(kept)) <= limit, "the characters kept fit the byte limit");
    if (kept < text.size()) {
        const qsizetype next = text.at(kept).isHighSurrogate() && kept + 1 < text.size() ? 2 : 1;
        fuzzCheck(Gbk::byteLength(text.left(kept + next)) > limit, "one more character would not fit");
    }

    const QStringList lines = ListFile::parse(bytes);
    fuzzCheck(ListFile::parse(ListFile::serialize(lines)).size() == lines.size(),
              "a list written and read back keeps its entries");

    const QString same = replaceMatches(text, pattern(which),
                                        [](const QRegularExpressionMatch& m) { return m.captured(0); });
    fuzzCheck(same == text, "replacing each match by itself keeps the text");
    replaceMatches(text, pattern(which), [](const QRegularExpressionMatch& m) { return m.captured(1) + m.captured(0); });
    return 0;
}
