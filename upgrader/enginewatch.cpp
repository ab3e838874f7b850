// SPDX-License-Identifier: GPL-2.0-or-later
#include "enginewatch.h"

#include <sqlite3.h>

namespace {
// Engine steps between two asks: well under a millisecond of work.
constexpr int kStepsBetweenAsks = 10000;
// The user is asked no more often than this: processing events costs more than the steps between.
constexpr qint64 kAskEveryMs = 100;
} // namespace

EngineWatch::EngineWatch(std::chrono::milliseconds limit, std::function<bool()> keepGoing)
    : m_limit(limit), m_keepGoing(std::move(keepGoing))
{
    m_clock.start();
}

EngineWatch::~EngineWatch()
{
    if (m_engine)
        sqlite3_progress_handler(m_engine, 0, nullptr, nullptr);
}

void EngineWatch::watch(sqlite3* engine)
{
    m_engine = engine;
    sqlite3_progress_handler(engine, kStepsBetweenAsks, &EngineWatch::ask, this);
}

bool EngineWatch::stopping()
{
    if (m_timedOut || m_cancelled)
        return true;
    const qint64 now = m_clock.elapsed();
    if (now >= m_limit.count()) {
        m_timedOut = true;
        return true;
    }
    if (now - m_lastAsk < kAskEveryMs)
        return false;
    m_lastAsk = now;
    // Nothing may be thrown through the engine: a window that failed to redraw is no reason to stop.
    try {
        if (m_tick)
            m_tick();
        if (m_keepGoing && !m_keepGoing())
            m_cancelled = true;
    } catch (...) {
    }
    return m_cancelled;
}

int EngineWatch::ask(void* watch)
{
    return static_cast<EngineWatch*>(watch)->stopping() ? 1 : 0;
}
