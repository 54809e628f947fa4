// Replies to A2S_INFO: one-packet replies of both engines, challenges, and split replies in either
// layout. The input is a run of datagrams, each a little-endian 16-bit length and its bytes, fed
// to one server's exchange in order. Whatever it is, an answer holds counts a byte can hold and
// text without control characters.
#include "FuzzSupport.h"
#include "query/ServerQuery.h"
#include "query/SourceReply.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ServerQuery query(qv::QueryProtocol::Source);
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        qv::ParseSourcePacket(datagram);
        if (query.Take(datagram) != qv::ReplyVerdict::Answer) return false;
        const qv::ServerInfo& info = query.Info();
        Require(info.players >= 0 && info.players <= 255);
        Require(info.maxPlayers >= 0 && info.maxPlayers <= 255);
        // The older engine's reply may leave the bots out: then they are unknown.
        Require(!info.bots || (*info.bots >= 0 && *info.bots <= 255));
        RequireClean(info.name);
        RequireClean(info.map);
        return true;
    });
    return 0;
}
