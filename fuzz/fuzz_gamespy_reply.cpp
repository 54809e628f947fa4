// Replies to GameSpy's \status\: key\value packets numbered by \queryid\, the last with \final\,
// in any order. The input is a run of datagrams, each a little-endian 16-bit length and its bytes,
// fed to one server's exchange in order. An answer holds counts of at most five digits and text
// without control characters.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "query/ServerQuery.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void RequireClean(const QString& text) {
    for (QChar c : text) Require(c.category() != QChar::Other_Control);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ServerQuery query(qv::QueryProtocol::GameSpy);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length =
            std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const QByteArray datagram(reinterpret_cast<const char*>(data + at + 2),
                                  static_cast<qsizetype>(length));
        at += 2 + length;
        if (query.Take(datagram) != qv::ReplyVerdict::Answer) continue;
        const qv::ServerInfo& info = query.Info();
        Require(info.players >= 0 && info.players <= 99999);
        Require(info.maxPlayers >= 0 && info.maxPlayers <= 99999);
        Require(!info.bots);
        RequireClean(info.name);
        RequireClean(info.map);
        return 0;
    }
    return 0;
}
