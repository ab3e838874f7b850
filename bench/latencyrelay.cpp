// SPDX-License-Identifier: GPL-2.0-or-later
#include "latencyrelay.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What the client sends, message by message, however the bytes are cut into pieces.
class ClientMessages {
public:
    // Calls `seen(type)` for each message whose header is complete; start-up messages (no type
    // byte) are reported as 0.
    template <typename Seen>
    void feed(const char* data, size_t size, Seen seen)
    {
        // State lives in the members, so a header or body may straddle two calls. If 3 of 5 header
        // bytes end one piece, m_have stays 3 and the next call takes the other 2.
        while (size > 0) {
            if (m_bodyLeft > 0) {
                const size_t skip = std::min<size_t>(size, size_t(m_bodyLeft));
                m_bodyLeft -= qint64(skip);
                data += skip;
                size -= skip;
                continue;
            }
            // A start-up message: length, then its code; a typed one: type byte, then length.
            const int headerSize = m_typed ? 5 : 8;
            const size_t take = std::min<size_t>(size, size_t(headerSize - m_have));
            std::memcpy(m_header + m_have, data, take);
            m_have += int(take);
            data += take;
            size -= take;
            if (m_have < headerSize)
                continue;
            m_have = 0;
            if (m_typed) {
                // The length counts its own 4 bytes but not the type byte: a length of 13 leaves 9
                // body bytes to skip, and a length of 4 leaves none, so the next byte starts a new
                // header.
                m_bodyLeft = qint64(word(m_header + 1)) - 4;
                seen(m_header[0]);
            } else {
                // Here the length covers itself and the code, both already in the 8-byte header.
                m_bodyLeft = qint64(word(m_header)) - 8;
                const quint32 code = word(m_header + 4);
                seen(0);
                // Requests for an encrypted link and cancellations come before (or instead of)
                // the real start-up message.
                m_typed = code != 80877103 && code != 80877104 && code != 80877102;
            }
        }
    }

private:
    // Reads a big-endian number. The copy matters because m_header + 1 is not aligned for a 32-bit
    // read.
    static quint32 word(const char* p)
    {
        quint32 v;
        std::memcpy(&v, p, 4);
        return ntohl(v);
    }
    bool m_typed = false;
    char m_header[8] = {};
    int m_have = 0;
    qint64 m_bodyLeft = 0;
};

// Pieces of data on their way, each with the moment it may go on.
struct Held {
    Clock::time_point due;
    QByteArray bytes; // empty: the sender closed its side
};

// send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the process; pump's writer catches the
// resulting exception.
void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("peer gone");
        p += n;
        left -= n;
    }
}

} // namespace

struct LatencyRelay::Link {
    int client = -1;
    int server = -1;
    std::vector<std::thread> threads;
    // Joins before closing, so the pumps never use a descriptor number that has been closed and
    // reused. The joins return only once both directions have ended, which is why ~LatencyRelay
    // shuts the sockets down first.
    ~Link()
    {
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
        ::close(client);
        ::close(server);
    }
};

LatencyRelay::LatencyRelay(const QString& socketPath, std::chrono::microseconds delayEachWay)
    : m_socketPath(socketPath), m_delay(delayEachWay)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind; getsockname then reads it back for
    // port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe(m_wake) != 0)
        throw std::runtime_error("relay: cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses the listener and the wake pipe at once.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// The order matters: the flag is set before the pipe wakes poll, and once the acceptor is joined
// no link can be added. The shutdowns then make blocked recv calls return, so that clearing the
// links can join their threads.
LatencyRelay::~LatencyRelay()
{
    m_stopping = true;
    (void)!::write(m_wake[1], "x", 1);
    m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_linksLock);
        for (const auto& link : m_links) {
            ::shutdown(link->client, SHUT_RDWR);
            ::shutdown(link->server, SHUT_RDWR);
        }
    }
    m_links.clear();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

// The three counters are loaded one after another, so under traffic they may not belong to the
// same instant.
LatencyRelay::Counts LatencyRelay::counts() const
{
    return {m_connections.load(), m_statements.load(), m_roundTrips.load()};
}

void LatencyRelay::acceptLoop()
{
    while (!m_stopping) {
        // poll has no timeout; the pipe's second entry is what lets the destructor end an idle
        // wait.
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_socketPath.toLocal8Bit();
        // The structure is zeroed and the last byte is left alone, so the path stays terminated.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++m_connections;
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        // The threads keep this reference. Moving the unique_ptr into m_links, or growing that
        // vector, does not move the Link itself.
        Link& l = *link;
        std::lock_guard<std::mutex> lock(m_linksLock);
        l.threads.emplace_back([this, &l] { pump(l.client, l.server, true); });
        l.threads.emplace_back([this, &l] { pump(l.server, l.client, false); });
        m_links.push_back(std::move(link));
    }
}

// One direction of a link: a reader stamps each piece with its due time, a writer sends it then.
void LatencyRelay::pump(int from, int to, bool fromClient)
{
    // The writer uses these locals by reference, so pump must not return before joining it.
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Held> queue;
    std::thread writer([&] {
        try {
            for (;;) {
                Held held;
                {
                    std::unique_lock<std::mutex> l(lock);
                    ready.wait(l, [&] { return !queue.empty(); });
                    held = std::move(queue.front());
                    queue.pop_front();
                }
                // Sleeps without the lock, so the reader goes on queueing. With a 5 ms delay,
                // pieces read at 0 and 1 ms leave at 5 and 6 ms. One reader stamps them in order,
                // so the front is always due first.
                std::this_thread::sleep_until(held.due);
                if (held.bytes.isEmpty())
                    break;
                writeAll(to, held.bytes);
            }
        } catch (const std::exception&) {
            ::shutdown(from, SHUT_RD); // nobody to deliver to: stop reading as well
        }
        ::shutdown(to, SHUT_WR);
    });
    ClientMessages messages;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        // Stamped before the parsing below, so counting does not lengthen the delay.
        const Clock::time_point due = Clock::now() + m_delay;
        if (fromClient && n > 0)
            messages.feed(buffer, size_t(n), [this](char type) {
                // Two 'E' messages followed by one 'S' count as two statements and one round trip;
                // a 'Q' counts as one of each.
                if (type == 'Q' || type == 'E')
                    ++m_statements;
                if (type == 'Q' || type == 'S' || type == 0)
                    ++m_roundTrips;
            });
        {
            std::lock_guard<std::mutex> l(lock);
            // The bytes are copied because buffer is reused. End of stream and a failed recv both
            // queue an empty piece, which waits its turn behind the data still held.
            queue.push_back({due, n > 0 ? QByteArray(buffer, n) : QByteArray()});
        }
        ready.notify_one();
        if (n <= 0)
            break;
    }
    // Returns after the writer has reached the empty piece or stopped on a failed send.
    writer.join();
}
