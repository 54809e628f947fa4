// Replies to A2S_INFO: one-packet replies of both engines, challenges, and split replies in either
// layout. The input is a run of datagrams, each a little-endian 16-bit length and its bytes, fed
// to one server's exchange in order. Whatever it is, an answer holds counts a byte can hold and
// text without control characters.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "query/ServerQuery.h"
#include "query/SourceReply.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void RequireClean(const QString& text) {
    for (QChar c : text) Require(c.category() != QChar::Other_Control);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ServerQuery query(qv::QueryProtocol::Source);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length =
            std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const QByteArray datagram(reinterpret_cast<const char*>(data + at + 2),
                                  static_cast<qsizetype>(length));
        at += 2 + length;
        qv::ParseSourcePacket(datagram);
        if (query.Take(datagram) != qv::ReplyVerdict::Answer) continue;
        const qv::ServerInfo& info = query.Info();
        Require(info.players >= 0 && info.players <= 255);
        Require(info.maxPlayers >= 0 && info.maxPlayers <= 255);
        Require(info.bots && *info.bots >= 0 && *info.bots <= 255);
        RequireClean(info.name);
        RequireClean(info.map);
        return 0;
    }
    return 0;
}
