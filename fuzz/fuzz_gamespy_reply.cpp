// Replies to GameSpy's \status\ and \players\: key\value packets numbered by \queryid\, the last
// with \final\, in any order. The input is a run of datagrams, each a little-endian 16-bit length
// and its bytes, fed in order to one server's status exchange and to its players exchange. An
// answer holds counts of at most five digits, a port that is one, text without control characters,
// and a player list within its bounds.
#include "FuzzSupport.h"
#include "PlayerListChecks.h"
#include "query/protocols/GameSpyFamily.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto status = qv::GameSpy().Exchange(qv::QueryKind::Info);
    const auto players = qv::GameSpy().Exchange(qv::QueryKind::Players);
    bool statusAnswered = false;
    bool playersAnswered = false;
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        const qv::ReplyVerdict verdict =
            statusAnswered ? qv::ReplyVerdict::Garbage : status->Take(datagram);
        // A reply whose \final\ never came is read as it stands, by the same rules.
        if (!statusAnswered && (verdict == qv::ReplyVerdict::Answer || status->HasAnswerSoFar())) {
            statusAnswered = verdict == qv::ReplyVerdict::Answer;
            const qv::ServerInfo& info = status->Info();
            Require(info.players >= 0 && info.players <= 99999);
            Require(info.maxPlayers >= 0 && info.maxPlayers <= 99999);
            // GameSpy reports no bots, anti-cheat, server type or system.
            Require(!info.bots && !info.vac && !info.type && !info.os);
            Require(!info.gamePort || *info.gamePort != 0);
            RequireClean(info.name);
            RequireClean(info.map);
            RequireClean(info.folder);
            RequireClean(info.version);
            if (info.playerList) qv::fuzz::RequirePlayerList(*info.playerList);
        }
        if (!playersAnswered && players->Take(datagram) == qv::ReplyVerdict::Answer) {
            playersAnswered = true;
            Require(players->Info().playerList.has_value());
            qv::fuzz::RequirePlayerList(*players->Info().playerList);
            for (const qv::PlayerInfo& player : *players->Info().playerList)
                Require(!player.seconds);
        }
        return statusAnswered && playersAnswered;
    });
    return 0;
}
