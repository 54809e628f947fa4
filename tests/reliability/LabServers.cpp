#include "LabServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetLab.h"

namespace qv::test {
namespace {

// Far above the 256 and 1024 descriptors the limit tests leave the scanner.
constexpr int HighDescriptor = 8192;

int MoveHigh(int fd) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, HighDescriptor);
    close(fd);
    return high;
}

sockaddr_in At(const QString& address, std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    return at;
}

}  // namespace

LabServers::~LabServers() {
    if (thread_.joinable()) {
        (void)!write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    for (int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
    for (int fd : fds_) close(fd);
}

bool LabServers::Add(const QString& address, std::uint16_t port, Kind kind) {
    InNamespace inHosts(namespace_);
    if (!inHosts.ok()) {
        error_ = QStringLiteral("cannot enter ") + namespace_;
        return false;
    }
    const int fd = MoveHigh(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in at = At(address, port);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(fd, kind == Kind::FullBacklog ? 0 : 128) != 0) {
        error_ = QStringLiteral("cannot listen on %1:%2").arg(address).arg(port);
        if (fd >= 0) close(fd);
        return false;
    }
    fds_.push_back(fd);
    if (kind == Kind::ResetAtOnce) resetting_.push_back(fd);
    if (kind == Kind::FullBacklog) {
        // A backlog of 0 holds one finished handshake: this one, never accepted, fills it.
        const int filler = MoveHigh(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connect(filler, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            error_ = QStringLiteral("cannot fill the backlog of %1").arg(address);
            close(filler);
            return false;
        }
        fds_.push_back(filler);
    }
    return true;
}

void LabServers::Start() {
    if (resetting_.empty() || pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { ResetLoop(); });
}

void LabServers::ResetLoop() {
    std::vector<pollfd> watched;
    watched.push_back({stopPipe_[0], POLLIN, 0});
    for (int fd : resetting_) watched.push_back({fd, POLLIN, 0});
    for (;;) {
        if (poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) return;
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if ((watched[i].revents & POLLIN) == 0) continue;
            const int c = accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c < 0) continue;
            // A zero linger time turns the close into a reset instead of an orderly FIN.
            const linger abort{1, 0};
            setsockopt(c, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            close(c);
            ++resets_;
        }
    }
}

}  // namespace qv::test
