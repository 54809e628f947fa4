#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qv::test {

// A game server on a loopback address that answers UDP datagrams on a thread of its own, the way
// its `respond` function says, and optionally accepts TCP on the same port (what the scan finds)
// or on another. Every datagram it gets is kept, so a test can count the asks.
class FakeGameServer {
public:
    using Respond = std::function<std::vector<QByteArray>(const QByteArray& request)>;

    // UDP on address:udpPort, and TCP on the same number when `tcp`; port 0 takes a free one.
    FakeGameServer(const QString& address, Respond respond, bool tcp = true,
                   std::uint16_t udpPort = 0)
        : respond_(std::move(respond)) {
        const QByteArray host = address.toLatin1();
        inet_pton(AF_INET, host.constData(), &address_);
        // A free number for both protocols: take a TCP port, then bind UDP to the same number.
        for (int attempt = 0; attempt < 50 && udp_ < 0; ++attempt) {
            if (tcp) {
                tcp_ = Bind(SOCK_STREAM, udpPort);
                if (tcp_ < 0) break;
                ::listen(tcp_, 64);
                port_ = LocalPort(tcp_);
            }
            udp_ = Bind(SOCK_DGRAM, tcp ? port_ : udpPort);
            if (udp_ < 0 && tcp) {
                ::close(tcp_);
                tcp_ = -1;
            }
            if (udp_ < 0 && !tcp) break;
        }
        if (udp_ < 0) throw std::runtime_error("fake server: no port on " + host.toStdString());
        port_ = LocalPort(udp_);
        if (::pipe(wake_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { Serve(); });
    }

    ~FakeGameServer() {
        const char stop = 0;
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
        ::close(wake_[0]);
        ::close(wake_[1]);
        ::close(udp_);
        if (tcp_ >= 0) ::close(tcp_);
        if (extraTcp_ >= 0) ::close(extraTcp_);
    }

    // The UDP port, which is also the TCP port when the server listens on TCP.
    std::uint16_t Port() const { return port_; }

    // A TCP listener on another port, the game port of a game whose query port differs.
    std::uint16_t ListenTcpElsewhere() {
        extraTcp_ = Bind(SOCK_STREAM, 0);
        ::listen(extraTcp_, 64);
        return LocalPort(extraTcp_);
    }

    std::vector<QByteArray> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    int Bind(int type, std::uint16_t port) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr = address_;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static std::uint16_t LocalPort(int fd) {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        return ntohs(at.sin_port);
    }

    void Serve() {
        char buffer[65536];
        for (;;) {
            pollfd fds[2] = {{udp_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) return;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(udp_, buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) continue;
            const QByteArray request(buffer, static_cast<qsizetype>(n));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(request);
            }
            for (const QByteArray& reply : respond_(request)) {
                ::sendto(udp_, reply.constData(), static_cast<std::size_t>(reply.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    Respond respond_;
    in_addr address_{};
    int udp_ = -1;
    int tcp_ = -1;
    int extraTcp_ = -1;
    std::uint16_t port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<QByteArray> received_;
};

// Answers only an A2S_INFO request, with `replies`.
inline FakeGameServer::Respond AnswerInfo(std::vector<QByteArray> replies) {
    return [replies](const QByteArray& request) {
        return request.startsWith(QByteArray("\xFF\xFF\xFF\xFFTSource Engine Query", 24))
                   ? replies
                   : std::vector<QByteArray>{};
    };
}

// Gives the challenge first, and `replies` only to a request that carries it.
inline FakeGameServer::Respond AnswerAfterChallenge(QByteArray challenge,
                                                    std::vector<QByteArray> replies) {
    return [challenge, replies](const QByteArray& request) {
        if (request.size() == 25 + 4 && request.endsWith(challenge.mid(5))) return replies;
        return std::vector<QByteArray>{challenge};
    };
}

// Answers \status\ with `replies`, last packet first, as packets may overtake each other.
inline FakeGameServer::Respond AnswerStatus(std::vector<QByteArray> replies) {
    return [replies](const QByteArray& request) {
        if (request != "\\status\\") return std::vector<QByteArray>{};
        return std::vector<QByteArray>(replies.rbegin(), replies.rend());
    };
}

// Answers A2S_PLAYER as current servers do: the challenge to an ask without it, `replies` (one
// list, or the parts of a split one) to the ask that carries it.
inline FakeGameServer::Respond AnswerPlayers(QByteArray challenge,
                                             std::vector<QByteArray> replies) {
    return [challenge, replies](const QByteArray& request) {
        if (request.size() != 9 || !request.startsWith(QByteArray("\xFF\xFF\xFF\xFFU", 5))) {
            return std::vector<QByteArray>{};
        }
        return request.endsWith(challenge.mid(5)) ? replies : std::vector<QByteArray>{challenge};
    };
}

// Answers GameSpy's \players\ with `replies`, last packet first.
inline FakeGameServer::Respond AnswerPlayersQuery(std::vector<QByteArray> replies) {
    return [replies](const QByteArray& request) {
        if (request != "\\players\\") return std::vector<QByteArray>{};
        return std::vector<QByteArray>(replies.rbegin(), replies.rend());
    };
}

// Answers RakNet's unconnected ping (its id, then the magic after the time) with `pong`.
inline FakeGameServer::Respond AnswerPing(QByteArray pong) {
    return [pong](const QByteArray& request) {
        const QByteArray magic("\x00\xFF\xFF\x00\xFE\xFE\xFE\xFE\xFD\xFD\xFD\xFD\x12\x34\x56\x78",
                               16);
        if (request.size() != 33 || request[0] != 0x01 || request.mid(9, 16) != magic) {
            return std::vector<QByteArray>{};
        }
        return std::vector<QByteArray>{pong};
    };
}

// One server that speaks several queries: each request gets what the first responder with an
// answer to it gives.
inline FakeGameServer::Respond AnswerEach(std::vector<FakeGameServer::Respond> responders) {
    return [responders](const QByteArray& request) {
        for (const auto& respond : responders) {
            std::vector<QByteArray> replies = respond(request);
            if (!replies.empty()) return replies;
        }
        return std::vector<QByteArray>{};
    };
}

}  // namespace qv::test
