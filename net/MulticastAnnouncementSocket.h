#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "query/AnnouncementSocket.h"

class QSocketNotifier;

namespace qv {

// The announcements' group on a real socket: bound to the group's address and port with
// SO_REUSEADDR, so that it shares the port with a game on the same machine listening for the
// same announcements and hears nothing sent there that is not to the group; the group joined
// (IP_ADD_MEMBERSHIP) on each of the machine's interface addresses that lies in one of the
// subnets given, and left again when the socket goes. Read on the event loop through one
// QSocketNotifier, without a thread.
class MulticastAnnouncementSocket : public QObject, public AnnouncementSocket {
    Q_OBJECT
public:
    // Senders waiting at once at the most; another is heard once one of them was taken.
    static constexpr std::size_t MostSenders = 256;
    // Larger datagrams are no announcement, and are not kept.
    static constexpr qsizetype LargestAnnouncement = 1024;

    explicit MulticastAnnouncementSocket(const std::vector<Subnet>& subnets, std::uint32_t group,
                                         std::uint16_t port, std::size_t mostSenders = MostSenders,
                                         QObject* parent = nullptr);
    ~MulticastAnnouncementSocket() override;

    bool Receive(Datagram* announcement) override;
    int Joined() const override { return static_cast<int>(joined_.size()); }

    // Datagrams read from the group so far, and senders whose latest waits to be taken.
    std::int64_t Heard() const { return heard_; }
    std::size_t Waiting() const { return order_.size(); }

private:
    void OnReadable();

    int fd_ = -1;
    std::uint32_t group_;
    std::size_t mostSenders_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::uint32_t> joined_;  // interface addresses, host byte order
    std::int64_t heard_ = 0;
    // The senders waiting, in the order first heard, and the latest of each.
    std::deque<std::uint64_t> order_;
    std::unordered_map<std::uint64_t, QByteArray> latest_;
};

}  // namespace qv
