#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct nlmsghdr;

namespace qv {

// A NETLINK_ROUTE socket of the network namespace it was opened in: one request at a time with
// its whole answer read back, or, when opened with multicast groups, the kernel's change notices.
class NetlinkSocket {
public:
    // `groups` is a mask of RTMGRP_* notice groups; 0 opens a socket for requests. A socket for
    // notices asks for a receive queue of `queueBytes` when that is more than the default.
    explicit NetlinkSocket(std::uint32_t groups = 0, int queueBytes = 0);
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    bool ok() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // Sends `request` (its length, type and flags filled in; NLM_F_REQUEST is added) and hands
    // each message of the answer to `each`, until the dump ends or the kernel acknowledges. False
    // when the kernel answered with an error or the answer could not be read; errno then says why.
    bool Request(nlmsghdr* request, const std::function<void(const nlmsghdr&)>& each);

    // Reads every queued notice without waiting, handing each message to `each` when given. True
    // when there was anything, or when the kernel dropped notices because the queue overflowed.
    bool Drain(const std::function<void(const nlmsghdr&)>& each = nullptr);

private:
    std::vector<char>& Buffer();

    int fd_ = -1;
    std::uint32_t sequence_ = 0;
    std::vector<char> buffer_;
};

}  // namespace qv
