#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace qv::test {

// Servers of the hosts namespace, made from this process. Their descriptors are moved above any
// limit a test sets for the scanner (the limit bounds descriptor numbers, not how many are open),
// so lowering the scanner's limit never takes room from them or they from it.
class LabServers {
public:
    // How a server treats a connection attempt.
    enum class Kind {
        Listen,       // the kernel completes the handshake; nobody ever accepts
        ResetAtOnce,  // accepted and closed with a reset straight away
        FullBacklog,  // the accept queue is full, so further attempts are dropped
    };

    explicit LabServers(QString hostsNamespace) : namespace_(std::move(hostsNamespace)) {}
    ~LabServers();
    LabServers(const LabServers&) = delete;
    LabServers& operator=(const LabServers&) = delete;

    // False (and a message in error()) when the server cannot be made.
    bool Add(const QString& address, std::uint16_t port, Kind kind = Kind::Listen);
    // Starts answering the ResetAtOnce servers; call after the last Add.
    void Start();
    const QString& error() const { return error_; }
    int Resets() const { return resets_.load(); }

private:
    void ResetLoop();

    QString namespace_;
    QString error_;
    std::vector<int> fds_;
    std::vector<int> resetting_;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<int> resets_{0};
};

}  // namespace qv::test
