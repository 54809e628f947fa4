// Pongs of Minecraft: Bedrock Edition's servers to RakNet's unconnected ping: the fixed header,
// the magic, the length and the ";" fields in any number. The input is a run of datagrams, each
// a little-endian 16-bit length and its bytes, fed in order to one server's exchange until it
// answers. An answer holds counts from 0 up, clean text, an edition, and a game port that is one.
#include "FuzzSupport.h"
#include "query/protocols/BedrockFamily.h"

using qv::fuzz::Require;
using qv::fuzz::RequireClean;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto exchange = qv::Bedrock().Exchange(qv::QueryKind::Info);
    qv::fuzz::ForEachDatagram(data, size, [&](const QByteArray& datagram) {
        if (exchange->Take(datagram) != qv::ReplyVerdict::Answer) return false;
        const qv::ServerInfo& info = exchange->Info();
        Require(info.players >= 0 && info.maxPlayers >= 0);
        Require(!info.folder.isEmpty() && !info.playerList && !info.bots);
        Require(!info.gamePort || *info.gamePort != 0);
        for (const QString* text :
             {&info.name, &info.map, &info.version, &info.mode, &info.folder}) {
            RequireClean(*text);
        }
        return true;
    });
    return 0;
}
