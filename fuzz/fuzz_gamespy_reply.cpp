// Replies to GameSpy's \status\: key\value packets numbered by \queryid\, the last with \final\,
// in any order. The input is a run of datagrams, each a little-endian 16-bit length and its bytes,
// fed to one server's exchange in order. An answer holds counts of at most five digits and text
// without control characters.
#include "FuzzSupport.h"
#include "query/ServerQuery.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ServerQuery query(qv::QueryProtocol::GameSpy);
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        if (query.Take(datagram) != qv::ReplyVerdict::Answer) return false;
        const qv::ServerInfo& info = query.Info();
        Require(info.players >= 0 && info.players <= 99999);
        Require(info.maxPlayers >= 0 && info.maxPlayers <= 99999);
        Require(!info.bots);
        RequireClean(info.name);
        RequireClean(info.map);
        return true;
    });
    return 0;
}
