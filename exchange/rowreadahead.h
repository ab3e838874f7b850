// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "sheetreader.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Reads rows on a thread of its own while the caller stores the ones read before: on two cores
// the sheet's inflating and parsing runs beside the inserts instead of before each one.
// At most a few batches and a few megabytes of text wait at a time, so memory stays the same
// whatever the sheet's size or the length of its cells.
class RowReadAhead {
public:
    // Gives the next row, false after the last; called on the reading thread only. Whatever it
    // throws is thrown again by next() once the rows before it are taken.
    using Source = std::function<bool(SheetRow& row)>;

    explicit RowReadAhead(Source source);
    // Stops the reading (a cancel or an error on the storing side) and waits for the thread.
    ~RowReadAhead();
    RowReadAhead(const RowReadAhead&) = delete;
    RowReadAhead& operator=(const RowReadAhead&) = delete;

    // The rows in the order the source gave them.
    bool next(SheetRow& row);

private:
    struct Batch {
        std::vector<SheetRow> rows;
        size_t bytes = 0;
    };

    void read();
    bool hand(Batch&& batch);

    Source m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_waiting;
    size_t m_waitingBytes = 0;
    bool m_stopping = false;
    // Set by the reading thread after its last batch; the error, if it ended on one.
    bool m_finished = false;
    std::exception_ptr m_error;
    Batch m_taking;
    size_t m_taken = 0;
    std::thread m_thread;
};
