#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <set>
#include <unordered_map>

#include "net/DescriptorBudget.h"
#include "query/StreamTransport.h"

class QSocketNotifier;

namespace qv {

// The status asks' TCP connections on real non-blocking sockets, all watched through one epoll
// descriptor registered once in Qt's event loop, as the probes are: the replies are read on the
// same loop as the UDP queries and the scan, without a thread. Each connection holds a descriptor
// of the budget it shares with the probes from its opening to its end, and is closed at its
// time-out by a precise timer, connected or not. Addresses are numbers: nothing here looks up a
// name.
class TcpStreamTransport : public QObject, public StreamTransport {
    Q_OBJECT
public:
    explicit TcpStreamTransport(DescriptorBudget& budget, QObject* parent = nullptr);
    ~TcpStreamTransport() override;

    std::int64_t Room() const override { return budget_.Free(); }
    StreamOpen Open(std::uint32_t address, std::uint16_t port, const QByteArray& request,
                    const StreamLimits& limits) override;
    void Close(StreamId id) override;
    bool Receive(StreamEvent* event) override;
    std::int64_t InUse() const override { return static_cast<std::int64_t>(connections_.size()); }

private:
    using Clock = std::chrono::steady_clock;
    enum class State : std::uint8_t { Connecting, Sending, Reading };
    struct Connection {
        int fd = -1;
        State state = State::Connecting;
        QByteArray unsent;
        std::int64_t received = 0;
        std::int64_t maxBytes = 0;
        Clock::time_point deadline;
    };

    void OnReadiness();
    void OnDeadline();
    // The connection is connected: it says so and sends its request.
    void Connected(StreamId id, Connection& c);
    // Sends what is left of the request; then the connection waits for the reply.
    void Send(StreamId id, Connection& c);
    void Read(StreamId id, Connection& c);
    // The connection ends: its descriptor goes back to the budget and the end is told.
    void End(StreamId id, StreamEnd end);
    void Forget(StreamId id);
    void Watch(int fd, std::uint32_t events, StreamId id);
    void ArmDeadlineTimer();
    // Tells the caller from the event loop that events wait, once however many came.
    void NotifySoon();

    DescriptorBudget& budget_;
    int epoll_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer deadlineTimer_;
    QTimer notifyTimer_;
    StreamId nextId_ = 1;
    std::unordered_map<StreamId, Connection> connections_;
    std::set<std::pair<Clock::time_point, StreamId>> deadlines_;
    std::deque<StreamEvent> events_;
};

}  // namespace qv
