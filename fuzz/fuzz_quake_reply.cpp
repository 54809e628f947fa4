// Replies to the Quake III engine's getstatus: one datagram, a settings line of \key\value pairs
// and a line for each player, with colour codes, odd numbers and any bytes at all. The input is a
// run of datagrams, each a little-endian 16-bit length and its bytes, fed in order to one
// server's status exchange and to its players exchange. An answer holds counts no lower than
// zero, text without control characters, and a player list within its bounds that a status
// answer always carries.
#include "FuzzSupport.h"
#include "PlayerListChecks.h"
#include "query/protocols/QuakeFamily.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto status = qv::Quake().Exchange(qv::QueryKind::Info);
    const auto players = qv::Quake().Exchange(qv::QueryKind::Players);
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        if (status->Take(datagram) == qv::ReplyVerdict::Answer) {
            const qv::ServerInfo& info = status->Info();
            Require(info.players >= 0 && info.maxPlayers >= 0);
            // Quake III's reply says nothing of bots, anti-cheat, the server or its system.
            Require(!info.bots && !info.vac && !info.type && !info.os && !info.gamePort);
            RequireClean(info.name);
            RequireClean(info.map);
            RequireClean(info.folder);
            RequireClean(info.version);
            Require(info.playerList.has_value());
            Require(info.playerList->size() <= static_cast<std::size_t>(info.players));
            qv::fuzz::RequirePlayerList(*info.playerList);
        }
        if (players->Take(datagram) == qv::ReplyVerdict::Answer) {
            Require(players->Info().playerList.has_value());
            Require(players->Info().name.isEmpty());
            qv::fuzz::RequirePlayerList(*players->Info().playerList);
        }
        return false;
    });
    return 0;
}
