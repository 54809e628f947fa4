// Replies of Minecraft: Java Edition's servers over TCP: the status frame with its JSON, and the
// kick packet of servers before 1.7, after which the exchange asks with the legacy ping. The input
// is a run of reads of the connection, each a little-endian 16-bit length and its bytes, fed in
// order to one server's status exchange and to its players exchange, then the end of the stream.
// An answer holds counts from 0 up, one clean line of bounded length for each text, and a player
// list within its bounds.
#include "FuzzSupport.h"
#include "PlayerListChecks.h"
#include "query/protocols/JavaFamily.h"
#include "query/protocols/MinecraftText.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

namespace {

void RequireLine(const QString& text) {
    RequireClean(text);
    Require(text.size() <= qv::LongestMinecraftLine);
    Require(!text.contains(QChar(0x00A7)) && text == text.simplified());
}

// Feeds the reads until the exchange's verdict ends it; true when it answered.
bool Answered(qv::ServerExchange& exchange, const std::uint8_t* data, std::size_t size) {
    qv::ReplyVerdict last = qv::ReplyVerdict::Fragment;
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& read) {
        last = exchange.Take(read);
        return last != qv::ReplyVerdict::Fragment && last != qv::ReplyVerdict::Challenge;
    });
    if (last == qv::ReplyVerdict::Fragment || last == qv::ReplyVerdict::Challenge) {
        last = exchange.StreamEnded();
    }
    return last == qv::ReplyVerdict::Answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto status = qv::Java().Exchange(qv::QueryKind::Info);
    status->AskingAt(0x7F000001, 25565);
    if (Answered(*status, data, size)) {
        const qv::ServerInfo& info = status->Info();
        Require(info.players >= 0 && info.maxPlayers >= 0);
        Require(!info.bots && !info.vac && !info.type && !info.os && !info.gamePort);
        RequireLine(info.name);
        RequireLine(info.version);
        Require(info.map.isEmpty() && info.folder.isEmpty());
        if (info.playerList) qv::fuzz::RequirePlayerList(*info.playerList);
    }
    const auto players = qv::Java().Exchange(qv::QueryKind::Players);
    if (Answered(*players, data, size) && players->Info().playerList) {
        qv::fuzz::RequirePlayerList(*players->Info().playerList);
    }
    return 0;
}
