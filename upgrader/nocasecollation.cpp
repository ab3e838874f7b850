// SPDX-License-Identifier: GPL-2.0-or-later
#include "nocasecollation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>

namespace NocaseCollation {

namespace {

unsigned char folded(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool hasZeroByte(std::uint64_t word)
{
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

// Bytes before the first that differs between two words.
int sameLeadingBytes(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t diff = a ^ b;
    return (std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
}

} // namespace

int compare(void*, int length1, const void* text1, int length2, const void* text2)
{
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    const int length = std::min(length1, length2);
    int i = 0;
    while (i < length) {
        // Equal bytes fold alike: whole words of them are passed over at once. The engine stops at a
        // NUL byte, so a word holding one goes byte by byte.
        if (length - i >= 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (!hasZeroByte(x)) {
                if (x == y) {
                    i += 8;
                    continue;
                }
                i += sameLeadingBytes(x, y);
            }
        }
        const unsigned char c = a[i];
        const unsigned char d = b[i];
        if (c == 0)
            return d == 0 ? length1 - length2 : -int(folded(d));
        if (folded(c) != folded(d))
            return int(folded(c)) - int(folded(d));
        ++i;
    }
    return length1 - length2;
}

bool install(sqlite3* engine)
{
    return sqlite3_create_collation_v2(engine, "NOCASE", SQLITE_UTF8, nullptr, &compare, nullptr) == SQLITE_OK;
}

} // namespace NocaseCollation
