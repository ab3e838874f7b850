// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What every fuzz target shares: the Qt application (started once, offscreen, messages silenced)
// comes from LLVMFuzzerInitialize in fuzzsupport.cpp; FuzzInput takes the input apart.

// Reads typed values off the front of a fuzz input; past the end everything reads as zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    template <typename T>
    T value()
    {
        T v{};
        const size_t n = std::min(sizeof v, m_size - m_pos);
        std::memcpy(&v, m_data + m_pos, n);
        m_pos += n;
        return v;
    }

    QByteArray rest()
    {
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(m_size - m_pos));
        m_pos = m_size;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Stops the run as a finding when an expectation about the code under test does not hold.
void fuzzCheck(bool holds, const char* what);
