#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qv::test {

// TCP listeners bound to loopback addresses (every 127.x.y.z is local on Linux). They never
// accept: the kernel completes the handshake from the listen queue, which is all a probe needs.
class Listeners {
public:
    ~Listeners() {
        for (int fd : fds_) ::close(fd);
    }

    // Listens on address:port; port 0 takes a free port. Gives the port.
    std::uint16_t Add(const QString& address, std::uint16_t port = 0, int backlog = 64) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw std::runtime_error("socket");
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(fd, backlog) != 0) {
            ::close(fd);
            throw std::runtime_error("bind/listen " + address.toStdString());
        }
        socklen_t length = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        fds_.push_back(fd);
        return ntohs(at.sin_port);
    }

private:
    std::vector<int> fds_;
};

// A port on which nothing listens on any loopback address right now: attempts to it are refused.
inline std::uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(fd);
    return ntohs(at.sin_port);
}

}  // namespace qv::test
