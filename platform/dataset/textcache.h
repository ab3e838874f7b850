#pragma once

#include <QString>
#include <vector>

// Texts read from the engine, shared between equal values: a column of plates or fee kinds
// repeats a few thousand texts over many rows, and each repeat then costs no allocation. Direct
// mapped, growing with the texts asked for up to a fixed size, so that unique texts cost a slot
// and nothing more, and a handful of rows costs a handful of slots.
class TextCache {
public:
    QString text(const char* utf8, int size);

private:
    static constexpr int kLongest = 22; // longer texts (notes, addresses) rarely repeat
    struct Slot {
        QString text;
        char utf8[kLongest];
        qint8 size = -1;
    };
    std::vector<Slot> m_slots;
    size_t m_asked = 0;
    size_t m_hits = 0;
};
