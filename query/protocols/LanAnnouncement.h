#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace qv {

// A Minecraft: Java Edition world opened to LAN runs its server on a random port and announces
// it to the multicast group 224.0.2.60, port 4445, every 1.5 seconds, as plain text:
// "[MOTD]text[/MOTD][AD]port[/AD]". The world's address is the datagram's source; an early form
// of the game wrote "ip:port" inside AD, and only its port is read, since the source is where
// the world answers. Nobody can find such a world by asking: a listener joins the group and waits
// (AnnouncementSocket).
inline constexpr std::uint32_t LanAnnouncementGroup = 0xE000023C;  // 224.0.2.60
inline constexpr std::uint16_t LanAnnouncementPort = 4445;
inline constexpr int LanAnnouncementPeriodMilliseconds = 1500;
// How long a LAN search listens for announcements: one period, and a margin for a sender whose
// turn comes late on a busy machine and for the join to reach a switch that forwards the group
// only to its members. A world is asked as soon as it is first heard, so the last world heard is
// listed one ask later.
inline constexpr int LanListenMilliseconds = LanAnnouncementPeriodMilliseconds + 300;

struct LanWorld {
    // The world's MOTD as one clean line: its host's name and the world's, as the game writes
    // it ("Steve - New World"). May be empty.
    QString motd;
    // The port its server answers the status on.
    std::uint16_t port = 0;
};

// The world a datagram announces; empty for anything that is no announcement: tags missing or
// out of order, a second MOTD, or no port from 1 to 65535 in AD.
std::optional<LanWorld> ReadLanAnnouncement(const QByteArray& datagram);

}  // namespace qv
