#include <gtest/gtest.h>
#include <poll.h>

#include <QByteArray>
#include <atomic>
#include <thread>
#include <vector>

#include "Listeners.h"
#include "net/EpollProbeSet.h"
#include "net/TcpStreamTransport.h"
#include "query/protocols/JavaFamily.h"
#include "query/protocols/JavaStatusReply.h"
#include "tests/EventuallyTrue.h"
#include "tests/query/ReplyLayouts.h"

// The status asks' TCP connections against servers on loopback: what each server does is told
// back in order, every connection ends once, and each holds a descriptor of the budget it shares
// with the probes until its end, never past its time-out.
namespace qv {
namespace {

// A server on a loopback address that takes connections one after the other on a thread of its
// own: on each it reads the request (as many bytes as it expects), then sends each of the replies
// in a write of its own and closes.
class ReplyingServer {
public:
    struct Conversation {
        qsizetype requestSize = 0;
        std::vector<QByteArray> replies;
    };

    ReplyingServer(const char* address, std::vector<Conversation> conversations)
        : conversations_(std::move(conversations)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, address, &at.sin_addr);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(listener_, 4) != 0) {
            throw std::runtime_error("bind/listen");
        }
        socklen_t length = sizeof at;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ReplyingServer(const char* address, qsizetype requestSize, std::vector<QByteArray> replies)
        : ReplyingServer(address, {{requestSize, std::move(replies)}}) {}
    ~ReplyingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    // The requests as the server read them, once it has read them all.
    std::vector<QByteArray> Requests() const {
        return done_ ? requests_ : std::vector<QByteArray>{};
    }

private:
    void Serve() {
        for (const Conversation& c : conversations_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            QByteArray request;
            char buffer[512];
            while (request.size() < c.requestSize) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, got);
            }
            requests_.push_back(request);
            for (const QByteArray& reply : c.replies) {
                ::send(fd, reply.constData(), static_cast<std::size_t>(reply.size()), MSG_NOSIGNAL);
                // Each its own segment: the transport hands back what each read gives.
                pollfd p{fd, 0, 0};
                ::poll(&p, 1, 5);
            }
            ::close(fd);
        }
        done_ = true;
    }

    std::vector<Conversation> conversations_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::vector<QByteArray> requests_;
    std::atomic<bool> done_{false};
};

std::uint32_t Address(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// Every event of one connection until its end (or five seconds).
struct Told {
    bool connected = false;
    QByteArray bytes;
    std::optional<StreamEnd> end;
};

Told Follow(TcpStreamTransport& transport, StreamId id) {
    Told told;
    test::EventuallyTrue([&] {
        StreamEvent e;
        while (transport.Receive(&e)) {
            EXPECT_EQ(e.id, id);
            EXPECT_FALSE(told.end) << "nothing comes after the end";
            if (e.kind == StreamEvent::Kind::Connected) told.connected = true;
            if (e.kind == StreamEvent::Kind::Bytes) told.bytes += e.bytes;
            if (e.kind == StreamEvent::Kind::Ended) told.end = e.end;
        }
        return told.end.has_value();
    });
    return told;
}

const StreamLimits Generous{.timeoutMilliseconds = 5000, .maxBytes = 64 * 1024};

TEST(TcpStreamTransport, SendsTheRequestAndHandsBackTheReplyInOrder) {
    ReplyingServer server("127.0.61.1", 5, {"first ", "second ", "third"});
    DescriptorBudget budget(8);
    TcpStreamTransport transport(budget);
    const StreamOpen open = transport.Open(Address("127.0.61.1"), server.Port(), "hello", Generous);
    ASSERT_EQ(open.status, OpenStatus::Opened);
    StreamEvent early;
    EXPECT_FALSE(transport.Receive(&early)) << "events come from the event loop";
    const Told told = Follow(transport, open.id);
    EXPECT_TRUE(told.connected);
    EXPECT_EQ(told.bytes, "first second third");
    EXPECT_EQ(told.end, StreamEnd::Closed);
    EXPECT_EQ(server.Requests(), std::vector<QByteArray>{"hello"});
    EXPECT_EQ(budget.Held(), 0);
    EXPECT_EQ(transport.InUse(), 0);
}

struct EndCase {
    const char* name;
    StreamLimits limits;
    StreamEnd end;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionEnds : public ::testing::TestWithParam<EndCase> {};

// A port nothing listens on, a server that never answers, and one that sends more than the ask
// allows: each ends once, and its descriptor goes back.
TEST_P(ConnectionEnds, TellWhyAndGiveTheDescriptorBack) {
    const EndCase& c = GetParam();
    test::Listeners silent;
    const std::uint16_t silentPort = silent.Add("127.0.61.2");
    ReplyingServer flood("127.0.61.3", 1, {QByteArray(40000, 'x'), QByteArray(40000, 'y')});
    const std::uint16_t port = c.end == StreamEnd::Refused    ? test::ClosedPort()
                               : c.end == StreamEnd::TimedOut ? silentPort
                                                              : flood.Port();
    const char* address = c.end == StreamEnd::TooLong ? "127.0.61.3" : "127.0.61.2";
    DescriptorBudget budget(8);
    TcpStreamTransport transport(budget);
    const StreamOpen open = transport.Open(Address(address), port, "?", c.limits);
    ASSERT_EQ(open.status, OpenStatus::Opened);
    EXPECT_EQ(budget.Held(), 1);
    const Told told = Follow(transport, open.id);
    EXPECT_EQ(told.end, c.end);
    EXPECT_LE(told.bytes.size(), c.limits.maxBytes);
    EXPECT_EQ(budget.Held(), 0);
    EXPECT_EQ(transport.InUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionEnds,
    ::testing::Values(
        EndCase{"Refused", Generous, StreamEnd::Refused},
        EndCase{"Silent", {.timeoutMilliseconds = 200, .maxBytes = 1024}, StreamEnd::TimedOut},
        EndCase{"TooMuch", {.timeoutMilliseconds = 5000, .maxBytes = 50000}, StreamEnd::TooLong}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The probes and the asks draw on one budget: an ask opens only while there is room, and the
// probe set counts the asks' descriptors as taken.
TEST(TcpStreamTransport, SharesTheProbesBudget) {
    test::Listeners silent;
    const std::uint16_t port = silent.Add("127.0.61.4");
    DescriptorBudget budget(3);
    EpollProbeSet probes(nullptr, &budget);
    TcpStreamTransport transport(budget);
    probes.Load(1);
    probes.Connect(1, "127.0.61.4", QString::number(port));
    const StreamLimits limits{.timeoutMilliseconds = 60000, .maxBytes = 16};
    const StreamOpen first = transport.Open(Address("127.0.61.4"), port, "?", limits);
    const StreamOpen second = transport.Open(Address("127.0.61.4"), port, "?", limits);
    ASSERT_EQ(first.status, OpenStatus::Opened);
    ASSERT_EQ(second.status, OpenStatus::Opened);
    EXPECT_EQ(transport.Room(), 0);
    EXPECT_EQ(transport.Open(Address("127.0.61.4"), port, "?", limits).status, OpenStatus::NoRoom);
    EXPECT_EQ(probes.AttemptCapacity(), probes.AttemptsInFlight()) << "no room for another probe";
    EXPECT_EQ(probes.HeldBy(), PaceLimit::Descriptors);

    // Closed by the caller: the room comes back, and nothing more comes of the connection.
    transport.Close(first.id);
    EXPECT_EQ(transport.Room(), 1);
    EXPECT_EQ(probes.AttemptCapacity(), probes.AttemptsInFlight() + 1);
    QCoreApplication::processEvents();
    StreamEvent e;
    while (transport.Receive(&e)) EXPECT_NE(e.id, first.id);
}

// A Java server's status asked over the transport as a run asks a stream family: the exchange's
// request on a connection, each read handed to the exchange, and a new connection when it asks
// for one (an older server kicked the handshake, or closed on it without a word).
struct JavaCase {
    const char* name;
    std::vector<ReplyingServer::Conversation> conversations;
};

void PrintTo(const JavaCase& c, std::ostream* os) {
    *os << c.name;
}

class JavaOverTheTransport : public ::testing::TestWithParam<JavaCase> {};

TEST_P(JavaOverTheTransport, AnswersOnOneConnectionOrTheLegacyOne) {
    ReplyingServer server("127.0.61.5", GetParam().conversations);
    DescriptorBudget budget(8);
    TcpStreamTransport transport(budget);
    const auto exchange = Java().Exchange(QueryKind::Info);
    exchange->AskingAt(Address("127.0.61.5"), server.Port());
    ReplyVerdict verdict = ReplyVerdict::Challenge;
    for (int connection = 0; connection < 2 && verdict == ReplyVerdict::Challenge; ++connection) {
        const StreamOpen open =
            transport.Open(Address("127.0.61.5"), server.Port(), exchange->Request(), Generous);
        ASSERT_EQ(open.status, OpenStatus::Opened);
        bool connected = false;
        std::optional<ReplyVerdict> over;
        test::EventuallyTrue([&] {
            StreamEvent e;
            while (!over && transport.Receive(&e)) {
                if (e.kind == StreamEvent::Kind::Connected) {
                    connected = true;
                } else if (e.kind == StreamEvent::Kind::Bytes) {
                    const ReplyVerdict read = exchange->Take(e.bytes);
                    if (read != ReplyVerdict::Fragment) over = read;
                } else {
                    over = connected ? exchange->StreamEnded() : ReplyVerdict::Garbage;
                }
            }
            return over.has_value();
        });
        ASSERT_TRUE(over);
        verdict = *over;
        transport.Close(open.id);
    }
    ASSERT_EQ(verdict, ReplyVerdict::Answer);
    EXPECT_EQ(exchange->Info().name, "Home");
    EXPECT_EQ(exchange->Info().players, 1);
    EXPECT_EQ(budget.Held(), 0);
}

const qsizetype Handshake = JavaStatusRequest(Address("127.0.61.5"), 1).size();
const QByteArray Modern =
    test::JavaStatusFrame(R"({"description":"Home","players":{"max":4,"online":1}})");
const QByteArray Legacy = test::LegacyKick(QStringLiteral("\u00A7"
                                                          "1") +
                                           QChar(0) + "61" + QChar(0) + "1.5.2" + QChar(0) +
                                           "Home" + QChar(0) + "1" + QChar(0) + "4");

INSTANTIATE_TEST_SUITE_P(
    Table, JavaOverTheTransport,
    ::testing::Values(JavaCase{"Current", {{Handshake, {Modern.left(9), Modern.mid(9)}}}},
                      JavaCase{
                          "KicksTheHandshake",
                          {{Handshake, {test::LegacyKick("Outdated server!")}}, {2, {Legacy}}}},
                      JavaCase{"ClosesOnTheHandshake", {{Handshake, {}}, {2, {Legacy}}}}),
    [](const ::testing::TestParamInfo<JavaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
