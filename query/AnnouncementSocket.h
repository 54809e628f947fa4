#pragma once

#include <functional>

#include "query/DatagramSocket.h"

namespace qv {

// Where a LAN search hears the servers that announce themselves instead of answering a broadcast
// (Minecraft: Java Edition's worlds opened to LAN multicast theirs every 1.5 seconds): a socket
// that has joined the announcements' group on the machine's interfaces, and only listens. A
// sender is its address and port. Of each sender only the latest announcement waits to be taken,
// and only so many senders wait at once: a sender flooding the group costs one entry, and a
// caller that asks each world once for each announcement it takes asks it at most once however
// often the world repeats itself. Which senders count (those of the range, in the attached
// subnets the search reaches) the caller decides.
class AnnouncementSocket {
public:
    virtual ~AnnouncementSocket() = default;

    // Takes the latest announcement of the next sender heard since its last one was taken, in the
    // order the senders were first heard.
    virtual bool Receive(Datagram* announcement) = 0;
    // On how many of the machine's interfaces the group was joined: none hears nothing.
    virtual int Joined() const = 0;

    // Raised from the event loop when announcements are waiting.
    std::function<void()> onReadyRead;
};

}  // namespace qv
