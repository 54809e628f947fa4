// Replies to A2S_INFO and A2S_PLAYER: one-packet replies of both engines, player lists, challenges,
// and split replies in either layout. The input is a run of datagrams, each a little-endian 16-bit
// length and its bytes, fed in order to one server's info exchange and to its players exchange.
// Whatever it is, an answer holds counts a byte can hold, text without control characters, and a
// player list within its bounds.
#include "FuzzSupport.h"
#include "PlayerListChecks.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/SourceReply.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

namespace {

void RequireSoundInfo(const qv::ServerInfo& info) {
    Require(info.players >= 0 && info.players <= 255);
    Require(info.maxPlayers >= 0 && info.maxPlayers <= 255);
    // The older engine's reply may leave the bots out: then they are unknown.
    Require(!info.bots || (*info.bots >= 0 && *info.bots <= 255));
    Require(!info.gamePort || *info.gamePort != 0);
    RequireClean(info.name);
    RequireClean(info.map);
    RequireClean(info.folder);
    RequireClean(info.version);
    Require(!info.playerList);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = qv::A2s().Exchange(qv::QueryKind::Info);
    const auto players = qv::A2s().Exchange(qv::QueryKind::Players);
    bool infoAnswered = false;
    bool playersAnswered = false;
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        const qv::SourcePacket packet = qv::ParseSourcePacket(datagram);
        if (packet.verdict == qv::ReplyVerdict::Answer) qv::fuzz::RequirePlayerList(packet.players);
        if (!infoAnswered && info->Take(datagram) == qv::ReplyVerdict::Answer) {
            infoAnswered = true;
            RequireSoundInfo(info->Info());
        }
        if (!playersAnswered && players->Take(datagram) == qv::ReplyVerdict::Answer) {
            playersAnswered = true;
            Require(players->Info().playerList.has_value());
            qv::fuzz::RequirePlayerList(*players->Info().playerList);
        }
        return infoAnswered && playersAnswered;
    });
    return 0;
}
