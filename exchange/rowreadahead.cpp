#include "rowreadahead.h"

#include <utility>

namespace {

// Rows per hand-over: few enough to start storing at once, enough to keep the locking rare.
constexpr size_t kBatchRows = 128;
// Batches read ahead of the storing.
constexpr size_t kBatchesAhead = 4;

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
            batch.reserve(kBatchRows);
            Row row;
            while (batch.size() < kBatchRows && m_source(row.values, row.sheetRow))
                batch.push_back(std::move(row));
            const bool last = batch.size() < kBatchRows;
            if (!hand(std::move(batch)) || last)
                break;
            batch = Batch();
        }
    } catch (...) {
        error = std::current_exception();
        // The rows read before the error are stored before it is told.
        try {
            if (!batch.empty())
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
    m_changed.wait(lock, [this] { return m_stopping || m_waiting.size() < kBatchesAhead; });
    if (m_stopping)
        return false;
    m_waiting.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool RowReadAhead::next(QVector<QVariant>& values, int& sheetRow)
{
    while (m_taken == m_taking.size()) {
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
        lock.unlock();
        m_changed.notify_all();
        m_taken = 0;
    }
    Row& row = m_taking[m_taken++];
    values.swap(row.values);
    sheetRow = row.sheetRow;
    return true;
}
