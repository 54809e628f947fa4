// Replies to Unreal Engine 2's own query: the info packet and any number of players packets, with
// compact-index lengths of either sign, UTF-16 and Latin-1 strings and colour codes. The input is a
// run of datagrams, each a little-endian 16-bit length and its bytes, fed in order to one
// server's info exchange and to its players exchange. An info answer holds counts a server can
// have and text without control characters; the player list grows within its bounds however many
// packets come.
#include "FuzzSupport.h"
#include "PlayerListChecks.h"
#include "query/protocols/UnrealFamily.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = qv::Unreal().Exchange(qv::QueryKind::Info);
    const auto players = qv::Unreal().Exchange(qv::QueryKind::Players);
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        if (info->Take(datagram) == qv::ReplyVerdict::Answer) {
            const qv::ServerInfo& read = info->Info();
            Require(read.players >= 0 && read.players <= 65535);
            Require(read.maxPlayers >= 0 && read.maxPlayers <= 65535);
            Require(!read.gamePort || *read.gamePort != 0);
            Require(!read.playerList);
            RequireClean(read.name);
            RequireClean(read.map);
            RequireClean(read.folder);
        }
        const qv::ReplyVerdict verdict = players->Take(datagram);
        Require(verdict != qv::ReplyVerdict::Answer);
        Require(players->HasAnswerSoFar() == players->Info().playerList.has_value());
        if (verdict == qv::ReplyVerdict::AnswerSoFar) Require(players->HasAnswerSoFar());
        if (players->HasAnswerSoFar()) qv::fuzz::RequirePlayerList(*players->Info().playerList);
        return false;
    });
    return 0;
}
