// SPDX-License-Identifier: GPL-2.0-or-later
#include "readaheaddevice.h"

#include <cstring>
#include <utility>

// Hands chunks from a reading thread to the thread that calls readData(), through a bounded queue.
// One mutex guards the queue and the end flags, and one condition variable wakes either side: the
// producer when there is room, the consumer when there is data or the end. The source belongs to
// the producer while it runs; the chunk at hand belongs to the consumer and needs no lock.
ReadAheadDevice::ReadAheadDevice(std::unique_ptr<QIODevice> source, qint64 chunk, size_t chunksAhead)
    : m_source(std::move(source)), m_chunk(std::max<qint64>(chunk, 1)), m_chunksAhead(std::max<size_t>(chunksAhead, 1))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Started last, when every member it uses has been initialised.
    m_thread = std::thread([this] { readAhead(); });
}

ReadAheadDevice::~ReadAheadDevice()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAheadDevice::readAhead()
{
    bool failed = false;
    bool outOfMemory = false;
    QString error;
    try {
        for (;;) {
            QByteArray chunk(m_chunk, Qt::Uninitialized);
            const qint64 n = m_source->read(chunk.data(), m_chunk);
            if (n <= 0) {
                if (n < 0) {
                    failed = true;
                    error = m_source->errorString();
                }
                break;
            }
            chunk.truncate(n);
            std::unique_lock lock(m_mutex);
            // The chunk is read before waiting for room, so with the defaults up to six exist:
            // four queued, one held here and one being consumed.
            m_changed.wait(lock, [this] { return m_stopping || m_waiting.size() < m_chunksAhead; });
            if (m_stopping)
                return;
            m_waiting.push_back(std::move(chunk));
            lock.unlock();
            m_changed.notify_all();
        }
    } catch (const std::bad_alloc&) {
        failed = outOfMemory = true;
    } catch (...) {
        failed = true;
    }
    // Told without allocating, so that even a shortage of memory reaches the reader.
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failed = failed;
        m_outOfMemory = outOfMemory;
        m_error.swap(error);
    }
    m_changed.notify_all();
}

qint64 ReadAheadDevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    if (m_taken == m_taking.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_finished; });
        // Queued chunks go out before the end or an error is reported. m_finished stays set, so
        // later calls get the same answer.
        if (m_waiting.empty()) {
            if (!m_failed)
                return 0;
            setErrorString(m_outOfMemory ? QStringLiteral("内存不足")
                           : m_error.isEmpty() ? QStringLiteral("读取时出错")
                                               : m_error);
            return -1;
        }
        m_taking = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        m_changed.notify_all();
        m_taken = 0;
    }
    const qint64 n = std::min(maxSize, m_taking.size() - m_taken);
    std::memcpy(data, m_taking.constData() + m_taken, size_t(n));
    m_taken += n;
    return n;
}
