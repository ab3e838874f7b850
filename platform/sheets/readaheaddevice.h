// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Reads another sequential device on a thread of its own, a few chunks ahead of its reader: a
// worksheet inflates on one core while it is parsed on the other. At most `chunksAhead` chunks
// wait, so memory stays the same whatever the device's length. A read error of the source comes
// after the bytes read before it, with the source's errorString().
class ReadAheadDevice : public QIODevice {
public:
    static constexpr qint64 defaultChunk = 256 * 1024;
    static constexpr size_t defaultChunksAhead = 4;

    explicit ReadAheadDevice(std::unique_ptr<QIODevice> source, qint64 chunk = defaultChunk,
                             size_t chunksAhead = defaultChunksAhead);
    // Stops the reading thread and waits for it before the source goes.
    ~ReadAheadDevice() override;
    ReadAheadDevice(const ReadAheadDevice&) = delete;
    ReadAheadDevice& operator=(const ReadAheadDevice&) = delete;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void readAhead();

    std::unique_ptr<QIODevice> m_source;
    const qint64 m_chunk;
    const size_t m_chunksAhead;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_waiting;
    bool m_stopping = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_outOfMemory = false;
    QString m_error;
    // Taken by the reader: the chunk at hand and how much of it has been read.
    QByteArray m_taking;
    qint64 m_taken = 0;
    std::thread m_thread;
};
