/*
 * Hashes a text to one slot and returns the string kept there, or decodes the text and overwrites
 * the slot when the bytes differ.
 */
#include "textcache.h"

#include <cstring>

namespace {
constexpr size_t kFirstSlots = 64;
constexpr size_t kTrial = 512;
constexpr size_t kMostSlots = 1 << 13;
} // namespace

// Once the cache gives up, its counters stand still, so it stays off: at 512 texts asked for, that
// takes fewer than 64 hits.
QString TextCache::text(const char* utf8, int size)
{
    // A column whose texts hardly repeat (names, telephone numbers) is read without the cache.
    if (size > kLongest || (m_asked >= kTrial && m_hits * 8 < m_asked))
        return QString::fromUtf8(utf8, size);
    // Growing empties the cache. Slots go from 64 to 512 at the 129th text, 4096 at the 1025th and
    // 8192 at the 8193rd, always a power of two, as the mask below requires.
    if (++m_asked > 2 * m_slots.size() && m_slots.size() < kMostSlots)
        m_slots.assign(m_slots.empty() ? kFirstSlots : std::min(kMostSlots, 8 * m_slots.size()), Slot());
    quint32 hash = 2166136261u; // FNV-1a
    for (int i = 0; i < size; ++i)
        hash = (hash ^ quint8(utf8[i])) * 16777619u;
    Slot& slot = m_slots[hash & (m_slots.size() - 1)];
    // An unused slot has size -1, so even an empty text misses it.
    if (slot.size != size || std::memcmp(slot.utf8, utf8, size_t(size)) != 0) {
        slot.text = QString::fromUtf8(utf8, size);
        std::memcpy(slot.utf8, utf8, size_t(size));
        slot.size = qint8(size);
    } else {
        ++m_hits;
    }
    return slot.text;
}
