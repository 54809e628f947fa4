// Datagrams on the multicast group where Minecraft: Java Edition's LAN worlds announce themselves:
// "[MOTD]text[/MOTD][AD]port[/AD]", or anything else a host sends there. The whole input is one
// datagram. An announcement gives a port that is one and a world's name that is one clean line.
#include "FuzzSupport.h"
#include "query/protocols/LanAnnouncement.h"
#include "query/protocols/MinecraftText.h"

using qv::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto world = qv::ReadLanAnnouncement(datagram)) {
        Require(world->port != 0);
        qv::fuzz::RequireClean(world->motd);
        Require(world->motd.size() <= qv::LongestMinecraftLine);
        Require(datagram.contains("[MOTD]") && datagram.contains("[/AD]"));
    }
    return 0;
}
