// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A database server as seen across an office network: a TCP port on 127.0.0.1 that forwards each
// connection to the server's Unix socket and holds every piece of data for a fixed delay in each
// direction, the way a LAN's switch and cables do. Data keeps flowing while it is held, so a large
// result costs the delay once, not once per packet.
//
// It also reads the client's side of the PostgreSQL protocol as it passes, so it counts what every
// program on it sends, whatever library sends it: the statements (simple queries and executions
// of prepared ones) and the round trips (each message after which the client waits for the server
// to be ready again).
class LatencyRelay {
public:
    // `socketPath` is the server's socket file (DIR/.s.PGSQL.PORT).
    LatencyRelay(const QString& socketPath, std::chrono::microseconds delayEachWay);
    ~LatencyRelay();
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    int port() const { return m_port; }

    struct Counts {
        qint64 connections = 0;
        qint64 statements = 0; // Query and Execute messages
        qint64 roundTrips = 0; // Query and Sync messages, and each connection's start-up
        Counts operator-(const Counts& o) const
        {
            return {connections - o.connections, statements - o.statements, roundTrips - o.roundTrips};
        }
    };
    Counts counts() const;

private:
    struct Link;
    void acceptLoop();
    void pump(int from, int to, bool fromClient);

    QString m_socketPath;
    std::chrono::microseconds m_delay;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_connections{0}, m_statements{0}, m_roundTrips{0};
    std::mutex m_linksLock;
    std::vector<std::unique_ptr<Link>> m_links;
    std::thread m_acceptor;
};
