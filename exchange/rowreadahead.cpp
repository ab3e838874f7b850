// SPDX-License-Identifier: GPL-2.0-or-later
#include "rowreadahead.h"

#include <utility>

namespace {

// Rows per hand-over: few enough to start storing at once, enough to keep the locking rare.
constexpr size_t kBatchRows = 128;
// Batches, and bytes of their values, read ahead of the storing: a hostile sheet's rows may each
// hold millions of characters.
constexpr size_t kBatchesAhead = 4;
constexpr size_t kBatchBytes = 1 << 20;
constexpr size_t kBytesAhead = 4 << 20;

size_t bytesOf(const SheetRow& row)
{
    size_t bytes = sizeof(QVariant) * size_t(row.cells.size()) + row.text.size();
    for (const QVariant& value : row.cells)
        if (value.typeId() == QMetaType::QString)
            bytes += size_t(static_cast<const QString*>(value.constData())->size()) * sizeof(QChar);
    return bytes;
}

} // namespace

RowReadAhead::RowReadAhead(Source source) : m_source(std::move(source)), m_thread([this] { read(); })
{
}

RowReadAhead::~RowReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RowReadAhead::read()
{
    std::exception_ptr error;
    Batch batch;
    try {
        for (;;) {
            batch.rows.reserve(kBatchRows);
            SheetRow row;
            bool last = false;
            while (batch.rows.size() < kBatchRows && batch.bytes < kBatchBytes) {
                if (!m_source(row)) {
                    last = true;
                    break;
                }
                batch.bytes += bytesOf(row);
                batch.rows.push_back(std::move(row));
            }
            if (!hand(std::move(batch)) || last)
                break;
            batch = Batch();
        }
    } catch (...) {
        error = std::current_exception();
        // The rows read before the error are stored before it is told.
        try {
            if (!batch.rows.empty())
                hand(std::move(batch));
        } catch (...) {
        }
    }
    // Told without allocating, so that even a shortage of memory reaches the storing side.
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = error;
    }
    m_changed.notify_all();
}

// False when the storing side has stopped.
bool RowReadAhead::hand(Batch&& batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return m_stopping || m_waiting.empty() || (m_waiting.size() < kBatchesAhead && m_waitingBytes < kBytesAhead);
    });
    if (m_stopping)
        return false;
    m_waitingBytes += batch.bytes;
    m_waiting.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool RowReadAhead::next(SheetRow& row)
{
    while (m_taken == m_taking.rows.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_finished; });
        if (m_waiting.empty()) {
            // Every row read has been taken: the end, or the error the reading ended on (once).
            if (m_error)
                std::rethrow_exception(std::exchange(m_error, nullptr));
            return false;
        }
        m_taking = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= m_taking.bytes;
        lock.unlock();
        m_changed.notify_all();
        m_taken = 0;
    }
    SheetRow& taken = m_taking.rows[m_taken++];
    row.number = taken.number;
    row.cells.swap(taken.cells);
    row.text.swap(taken.text);
    return true;
}
