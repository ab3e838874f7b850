#include "textcache.h"

#include <QAnyStringView>

namespace {
// Enough slots for a register's plates; long texts (notes, addresses) rarely repeat.
constexpr size_t kFirstSlots = 64;
constexpr size_t kMostSlots = 1 << 14;
constexpr int kLongest = 32;
} // namespace

QString TextCache::text(const char* utf8, int size)
{
    if (size > kLongest)
        return QString::fromUtf8(utf8, size);
    if (++m_asked > 2 * m_slots.size() && m_slots.size() < kMostSlots)
        m_slots.assign(m_slots.empty() ? kFirstSlots : std::min(kMostSlots, 8 * m_slots.size()), QString());
    quint32 hash = 2166136261u; // FNV-1a
    for (int i = 0; i < size; ++i)
        hash = (hash ^ quint8(utf8[i])) * 16777619u;
    QString& slot = m_slots[hash & (m_slots.size() - 1)];
    if (slot.isNull() || !QAnyStringView::equal(QUtf8StringView(utf8, size), slot))
        slot = QString::fromUtf8(utf8, size);
    return slot;
}
