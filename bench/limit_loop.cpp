// The machine's limit for a TCP connect scan: non-blocking connects on one epoll descriptor,
// each closed as soon as it completes, with nothing else done per address. The benchmark sets the
// scanner's figures against this loop's.
//
//   bench-limit-loop FROM TO PORT [PORT...]
//
// Walks every address from FROM to TO octet-wise (the last octet fastest) and, per address, every
// port. Prints the number of accepted attempts. Keeps as many attempts in flight as the descriptor
// limit allows, less the same reserve the scanner keeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Attempts that have not completed after this long are abandoned, as the scanner's time-out does.
constexpr std::int64_t TimeoutMilliseconds = 5000;

bool ParseQuad(const char* text, std::array<int, 4>* octets) {
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
    if (a > 255 || b > 255 || c > 255 || d > 255) return false;
    *octets = {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d)};
    return true;
}

std::int64_t NowMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    std::array<int, 4> from{}, to{};
    if (argc < 4 || !ParseQuad(argv[1], &from) || !ParseQuad(argv[2], &to)) {
        std::fprintf(stderr, "usage: bench-limit-loop FROM TO PORT [PORT...]\n");
        return 2;
    }
    std::vector<std::uint16_t> ports;
    for (int a = 3; a < argc; ++a) ports.push_back(static_cast<std::uint16_t>(std::atoi(argv[a])));

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const std::int64_t soft = static_cast<std::int64_t>(limit.rlim_cur);
    const std::int64_t capacity = std::max<std::int64_t>(
        1, soft - std::min<std::int64_t>(256, std::max<std::int64_t>(16, soft / 4)));

    std::vector<std::uint32_t> targets;
    for (int o1 = from[0]; o1 <= to[0]; ++o1)
        for (int o2 = from[1]; o2 <= to[1]; ++o2)
            for (int o3 = from[2]; o3 <= to[2]; ++o3)
                for (int o4 = from[3]; o4 <= to[3]; ++o4)
                    targets.push_back(
                        static_cast<std::uint32_t>(o1 << 24 | o2 << 16 | o3 << 8 | o4));

    const int ep = epoll_create1(EPOLL_CLOEXEC);
    std::vector<std::int64_t> started(static_cast<std::size_t>(soft) + 1, -1);
    std::int64_t inFlight = 0;
    std::int64_t accepted = 0;
    std::array<epoll_event, 1024> events;

    auto reap = [&](int waitMs) {
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), waitMs);
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) ++accepted;
            ::close(fd);
            started[static_cast<std::size_t>(fd)] = -1;
            --inFlight;
        }
    };
    // Closes attempts older than the time-out. Only called when the loop is starved of room, or at
    // the end, so it costs nothing on a network where every attempt completes.
    auto expire = [&] {
        const std::int64_t now = NowMilliseconds();
        for (std::size_t fd = 0; fd < started.size(); ++fd) {
            if (started[fd] >= 0 && now - started[fd] > TimeoutMilliseconds) {
                ::close(static_cast<int>(fd));
                started[fd] = -1;
                --inFlight;
            }
        }
    };

    for (std::uint32_t address : targets) {
        for (std::uint16_t port : ports) {
            while (inFlight >= capacity) {
                reap(10);
                if (inFlight >= capacity) expire();
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) continue;
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(port);
            sa.sin_addr.s_addr = htonl(address);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 &&
                errno != EINPROGRESS) {
                ::close(fd);
                continue;
            }
            epoll_event ev{};
            ev.events = EPOLLOUT;
            ev.data.fd = fd;
            epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
            started[static_cast<std::size_t>(fd)] = NowMilliseconds();
            ++inFlight;
        }
        // Collect what has completed without waiting, as an event loop would between addresses.
        reap(0);
    }
    const std::int64_t end = NowMilliseconds() + TimeoutMilliseconds + 100;
    while (inFlight > 0 && NowMilliseconds() < end) {
        reap(20);
        expire();
    }
    std::printf("%lld\n", static_cast<long long>(accepted));
    return 0;
}
