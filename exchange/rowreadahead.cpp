#include "rowreadahead.h"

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
    Batch batch;
    try {
        for (;;) {
            batch.rows.reserve(kBatchRows);
            Row row;
            while (batch.rows.size() < kBatchRows && m_source(row.values, row.sheetRow))
                batch.rows.push_back(std::move(row));
            batch.last = batch.rows.size() < kBatchRows;
            const bool last = batch.last;
            if (!hand(std::move(batch)) || last)
                return;
            batch = Batch();
        }
    } catch (...) {
        batch.last = true;
        batch.error = std::current_exception();
        hand(std::move(batch));
    }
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
    while (m_taken == m_taking.rows.size()) {
        if (m_taking.error) {
            const std::exception_ptr error = m_taking.error;
            m_taking.error = nullptr;
            std::rethrow_exception(error);
        }
        if (m_taking.last)
            return false;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting.empty(); });
        m_taking = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        m_changed.notify_all();
        m_taken = 0;
    }
    Row& row = m_taking.rows[m_taken++];
    values.swap(row.values);
    sheetRow = row.sheetRow;
    return true;
}
