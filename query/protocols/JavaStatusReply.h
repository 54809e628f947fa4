#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "query/ServerInfo.h"

namespace qv {

// Minecraft: Java Edition's Server List Ping, over a TCP connection to the server's port (25565
// unless set otherwise). Packets are a VarInt length, a VarInt packet id and the data; a VarInt
// is seven bits a byte, the low group first, the top bit saying that another byte follows; a
// string is a VarInt byte count and UTF-8.
//   request  the handshake (id 00: the protocol, the address as text, the port as a big-endian
//            short, next state 1 for the status), then the status request (01 00)
//   reply    one packet, id 00, holding one string: the status as JSON (JavaStatusJson)
// Servers older than 1.7 answer the handshake with a kick packet or not at all, and answer the
// legacy ping instead (JavaLegacyPing).

// What a Java server says of itself: the status every protocol gives, and the network protocol
// number its version speaks.
struct JavaStatus {
    ServerInfo info{};
    std::optional<int> protocol{};
};

// The handshake and the status request, in one write. The protocol is -1 by the convention of
// programs that only look: a server answers the status whatever protocol is asked in.
QByteArray JavaStatusRequest(std::uint32_t address, std::uint16_t port, int protocol = -1);

// Reads the reply as its bytes come, one read of the connection at a time: a VarInt length of at
// most five bytes, a frame of at most MaxFrame bytes, packet id 0, the JSON's length and the JSON.
// Bytes after the frame (a server's answer to a ping never sent) are not read. Bytes that begin
// as the kick packet of the game before 1.7 (FF, then a big-endian count whose high byte a
// VarInt length never leaves 0) are read as such (JavaLegacyPing): an older server's answer to
// the legacy ping, or its word that it cannot read the handshake.
class JavaStatusReader {
public:
    static constexpr qsizetype MaxFrame = 64 * 1024;

    // Takes the next bytes. Fragment: the reply is not whole yet. Answer: Status() holds it.
    // Challenge: an older server's kick packet that holds no status: it answers the legacy ping
    // instead. Oversized: the frame says it is longer than MaxFrame, and is no reply. Garbage:
    // anything else (a bad VarInt, another packet, a string longer than its frame, JSON that is
    // no status).
    ReplyVerdict Add(const QByteArray& bytes);
    const JavaStatus& Status() const { return status_; }
    // True once some bytes came.
    bool Heard() const { return !bytes_.isEmpty(); }

private:
    ReplyVerdict ReadFrame();

    QByteArray bytes_;
    // Where the frame ends, once its length is known: nothing after it is kept.
    std::optional<qsizetype> frameEnd_;
    JavaStatus status_;
};

}  // namespace qv
