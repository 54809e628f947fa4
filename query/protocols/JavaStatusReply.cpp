#include "query/protocols/JavaStatusReply.h"

#include "query/protocols/JavaLegacyPing.h"
#include "query/protocols/JavaStatusJson.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

constexpr int HandshakeId = 0x00;
constexpr int StatusId = 0x00;
constexpr int NextStateStatus = 1;
// The legacy kick packet's id, and the longest a VarInt length may be.
constexpr char KickId = static_cast<char>(0xFF);
constexpr int LongestVarInt = 5;

void PutVarInt(QByteArray& out, std::uint32_t value) {
    do {
        auto byte = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out += static_cast<char>(byte);
    } while (value != 0);
}

enum class VarIntRead { Done, NeedMore, Bad };

// Reads the VarInt at `at` and moves past it. Five bytes at the most, and the fifth carries only
// the four bits that a 32-bit number has left.
VarIntRead ReadVarInt(const QByteArray& bytes, qsizetype& at, std::int32_t* value) {
    std::uint32_t result = 0;
    for (int i = 0; i < LongestVarInt; ++i) {
        if (at + i >= bytes.size()) return VarIntRead::NeedMore;
        const auto byte = static_cast<std::uint8_t>(bytes[at + i]);
        if (i == LongestVarInt - 1 && (byte & 0xF0) != 0) return VarIntRead::Bad;
        result |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            at += i + 1;
            *value = static_cast<std::int32_t>(result);
            return VarIntRead::Done;
        }
    }
    return VarIntRead::Bad;
}

}  // namespace

QByteArray JavaStatusRequest(std::uint32_t address, std::uint16_t port, int protocol) {
    const QByteArray host = FormatIPv4(address).toLatin1();
    QByteArray handshake;
    PutVarInt(handshake, HandshakeId);
    PutVarInt(handshake, static_cast<std::uint32_t>(protocol));
    PutVarInt(handshake, static_cast<std::uint32_t>(host.size()));
    handshake += host;
    handshake += static_cast<char>(port >> 8);
    handshake += static_cast<char>(port & 0xFF);
    PutVarInt(handshake, NextStateStatus);

    QByteArray out;
    PutVarInt(out, static_cast<std::uint32_t>(handshake.size()));
    out += handshake;
    // The status request: a packet of one byte, its id.
    PutVarInt(out, 1);
    PutVarInt(out, StatusId);
    return out;
}

ReplyVerdict JavaStatusReader::Add(const QByteArray& bytes) {
    // Nothing beyond the frame is kept, nor beyond the largest frame while its length is unknown.
    const qsizetype limit = frameEnd_ ? *frameEnd_ : MaxFrame + LongestVarInt;
    bytes_ += bytes.left(std::max<qsizetype>(0, limit - bytes_.size()));
    if (bytes_.isEmpty()) return ReplyVerdict::Fragment;
    if (bytes_[0] == KickId) {
        if (bytes_.size() < 2) return ReplyVerdict::Fragment;
        if (bytes_[1] == 0) return ReadLegacyKick(bytes_, &status_);
    }
    return ReadFrame();
}

ReplyVerdict JavaStatusReader::ReadFrame() {
    qsizetype at = 0;
    std::int32_t length = 0;
    switch (ReadVarInt(bytes_, at, &length)) {
        case VarIntRead::NeedMore:
            return ReplyVerdict::Fragment;
        case VarIntRead::Bad:
            return ReplyVerdict::Garbage;
        case VarIntRead::Done:
            break;
    }
    if (length <= 0) return ReplyVerdict::Garbage;
    if (length > MaxFrame) return ReplyVerdict::Oversized;
    frameEnd_ = at + length;
    // Another service's greeting is told at its second byte, without waiting for the frame.
    if (bytes_.size() > at && bytes_[at] != static_cast<char>(StatusId)) {
        return ReplyVerdict::Garbage;
    }
    if (bytes_.size() < *frameEnd_) return ReplyVerdict::Fragment;
    bytes_.truncate(*frameEnd_);

    std::int32_t id = -1;
    std::int32_t jsonLength = -1;
    if (ReadVarInt(bytes_, at, &id) != VarIntRead::Done || id != StatusId ||
        ReadVarInt(bytes_, at, &jsonLength) != VarIntRead::Done || jsonLength < 0 ||
        jsonLength > bytes_.size() - at) {
        return ReplyVerdict::Garbage;
    }
    const auto status = ReadJavaStatusJson(bytes_.mid(at, jsonLength));
    if (!status) return ReplyVerdict::Garbage;
    status_ = *status;
    return ReplyVerdict::Answer;
}

}  // namespace qv
