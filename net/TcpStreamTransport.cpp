#include "net/TcpStreamTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// Readiness reports handled per activation of the notifier; the rest stay ready in the epoll
// descriptor for the next pass of the event loop.
constexpr int ReadinessBatch = 256;
// The most read from one connection in one pass, so that one fast server does not hold up the
// others.
constexpr std::int64_t ReadPerPass = 64 * 1024;

StreamEnd EndOfError(int error) {
    switch (error) {
        case ECONNREFUSED:
            return StreamEnd::Refused;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
            return StreamEnd::Unreachable;
        case ETIMEDOUT:
            return StreamEnd::TimedOut;
        default:
            return StreamEnd::Broken;
    }
}

}  // namespace

TcpStreamTransport::TcpStreamTransport(DescriptorBudget& budget, QObject* parent)
    : QObject(parent), budget_(budget) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ >= 0) {
        notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TcpStreamTransport::OnReadiness);
    }
    // A connection is never held past its time-out: a coarse timer may fire some percent late.
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    deadlineTimer_.setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, &TcpStreamTransport::OnDeadline);
    notifyTimer_.setSingleShot(true);
    notifyTimer_.setInterval(0);
    connect(&notifyTimer_, &QTimer::timeout, this, [this] {
        if (!events_.empty() && onReadyRead) onReadyRead();
    });
}

TcpStreamTransport::~TcpStreamTransport() {
    for (auto& [id, c] : connections_) {
        ::close(c.fd);
        budget_.Give();
    }
    delete notifier_;
    if (epoll_ >= 0) ::close(epoll_);
}

StreamOpen TcpStreamTransport::Open(std::uint32_t address, std::uint16_t port,
                                    const QByteArray& request, const StreamLimits& limits) {
    if (budget_.Free() <= 0) return {.status = OpenStatus::NoRoom};
    if (epoll_ < 0 || !CanHoldServer(address) || port == 0) return {.status = OpenStatus::Refused};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        const bool full = errno == EMFILE || errno == ENFILE;
        return {.status = full ? OpenStatus::NoRoom : OpenStatus::Refused};
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // EINPROGRESS is the normal answer of a non-blocking connect: still connecting.
    const int error = rc == 0 ? 0 : errno;
    if (error == ENETUNREACH || error == EHOSTUNREACH) {
        ::close(fd);
        return {.status = OpenStatus::NoRoute};
    }
    if (error != 0 && error != EINPROGRESS && error != ECONNREFUSED) {
        ::close(fd);
        return {.status = OpenStatus::Refused};
    }

    budget_.Take();
    const StreamId id = nextId_++;
    Connection& c = connections_[id];
    c.fd = fd;
    c.unsent = request;
    c.maxBytes = limits.maxBytes;
    c.deadline = Clock::now() +
                 std::chrono::milliseconds(std::max<std::int64_t>(0, limits.timeoutMilliseconds));
    deadlines_.insert({c.deadline, id});
    ArmDeadlineTimer();
    if (error == ECONNREFUSED) {
        // Refused before it started (on loopback): told from the event loop like any other end.
        End(id, StreamEnd::Refused);
        NotifySoon();
    } else {
        // A connect that completed at once is reported through epoll as well.
        Watch(fd, EPOLLOUT, id);
    }
    return {.status = OpenStatus::Opened, .id = id};
}

void TcpStreamTransport::Watch(int fd, std::uint32_t events, StreamId id) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) != 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
}

void TcpStreamTransport::Close(StreamId id) {
    Forget(id);
    events_.erase(std::remove_if(events_.begin(), events_.end(),
                                 [id](const StreamEvent& e) { return e.id == id; }),
                  events_.end());
}

void TcpStreamTransport::Forget(StreamId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // Closing removes the descriptor from the epoll set as well.
    ::close(it->second.fd);
    budget_.Give();
    deadlines_.erase({it->second.deadline, id});
    connections_.erase(it);
}

void TcpStreamTransport::End(StreamId id, StreamEnd end) {
    Forget(id);
    events_.push_back({.id = id, .kind = StreamEvent::Kind::Ended, .end = end});
}

bool TcpStreamTransport::Receive(StreamEvent* event) {
    if (events_.empty()) return false;
    *event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void TcpStreamTransport::OnReadiness() {
    std::array<epoll_event, ReadinessBatch> ready;
    const int n = epoll_wait(epoll_, ready.data(), ReadinessBatch, 0);
    for (int i = 0; i < n; ++i) {
        const StreamId id = ready[static_cast<std::size_t>(i)].data.u64;
        const auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = it->second;
        switch (c.state) {
            case State::Connecting:
                Connected(id, c);
                break;
            case State::Sending:
                Send(id, c);
                break;
            case State::Reading:
                Read(id, c);
                break;
        }
    }
    // Told once the batch is handled: the caller may open and close connections from there.
    if (!events_.empty() && onReadyRead) onReadyRead();
}

void TcpStreamTransport::Connected(StreamId id, Connection& c) {
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        End(id, EndOfError(error));
        return;
    }
    events_.push_back({.id = id, .kind = StreamEvent::Kind::Connected});
    c.state = State::Sending;
    Send(id, c);
}

void TcpStreamTransport::Send(StreamId id, Connection& c) {
    while (!c.unsent.isEmpty()) {
        const ssize_t sent = ::send(c.fd, c.unsent.constData(),
                                    static_cast<std::size_t>(c.unsent.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // EPOLLOUT says when to go on
            End(id, EndOfError(errno));
            return;
        }
        c.unsent.remove(0, sent);
    }
    c.state = State::Reading;
    Watch(c.fd, EPOLLIN | EPOLLRDHUP, id);
}

void TcpStreamTransport::Read(StreamId id, Connection& c) {
    std::int64_t readNow = 0;
    while (readNow < ReadPerPass) {
        // One byte past the allowance is enough to know that the server sent too much.
        const std::int64_t room = std::min(ReadPerPass - readNow, c.maxBytes - c.received + 1);
        QByteArray bytes(static_cast<qsizetype>(room), Qt::Uninitialized);
        const ssize_t got = ::recv(c.fd, bytes.data(), static_cast<std::size_t>(room), 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            End(id, EndOfError(errno));
            return;
        }
        if (got == 0) {
            End(id, StreamEnd::Closed);
            return;
        }
        bytes.truncate(got);
        c.received += got;
        readNow += got;
        if (c.received > c.maxBytes) {
            End(id, StreamEnd::TooLong);
            return;
        }
        events_.push_back({.id = id, .kind = StreamEvent::Kind::Bytes, .bytes = std::move(bytes)});
    }
}

void TcpStreamTransport::OnDeadline() {
    const Clock::time_point now = Clock::now();
    bool ended = false;
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        End(deadlines_.begin()->second, StreamEnd::TimedOut);
        ended = true;
    }
    ArmDeadlineTimer();
    if (ended && onReadyRead) onReadyRead();
}

void TcpStreamTransport::ArmDeadlineTimer() {
    if (deadlines_.empty()) {
        deadlineTimer_.stop();
        return;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now());
    deadlineTimer_.start(static_cast<int>(
        std::clamp<std::int64_t>(wait.count(), 0, std::numeric_limits<int>::max())));
}

void TcpStreamTransport::NotifySoon() {
    if (!notifyTimer_.isActive()) notifyTimer_.start();
}

}  // namespace qv
