// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <functional>

struct sqlite3;

// Ends an import that runs past its time or that the user stops. The engine of the new file asks
// it every few thousand steps, whatever statement runs (a copy, an index build), and the
// statement ends as interrupted; row-by-row paths ask it through check(). Between the asks it
// lets the window breathe a few times a second.
class EngineWatch {
public:
    // `keepGoing` (may be empty) is asked a few times a second; false stops the work.
    EngineWatch(std::chrono::milliseconds limit, std::function<bool()> keepGoing);
    // Leaves the engine as it found it: no handler once the watch is gone, so the rollback that
    // follows a stop runs to its end.
    ~EngineWatch();
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

    // Watches the statements run on `engine` from now on.
    void watch(sqlite3* engine);
    // Called a few times a second while the engine works, beside `keepGoing`: the caller's sign
    // of life for a long step without a count (an index build).
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }

    // Whether the work is to stop now; once true it stays so.
    bool stopping();
    bool timedOut() const { return m_timedOut; }
    bool cancelled() const { return m_cancelled; }

private:
    static int ask(void* watch);

    std::chrono::milliseconds m_limit;
    std::function<bool()> m_keepGoing;
    std::function<void()> m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastAsk = -1000; // the first chance asks at once
    sqlite3* m_engine = nullptr;
    bool m_timedOut = false;
    bool m_cancelled = false;
};
