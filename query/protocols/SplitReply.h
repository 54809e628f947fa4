#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/ServerInfo.h"

namespace qv {

// A Source reply split over several packets, each beginning with the header -2 and the reply's
// 32-bit id. Two layouts of the rest are in use, and neither says which it is:
//   older engine   byte 8 holds the part's number in its high four bits and the number of parts
//                  in its low four; the payload starts at byte 9;
//   Source engine  byte 8 is the number of parts, byte 9 the part's number, bytes 10 and 11 the
//                  largest packet size; the payload starts at byte 12 (some early Source games
//                  leave the size out and start at byte 10).
// The parts are kept as they came; once the parts of one layout are all there and the payload of
// part 0 begins with the one-packet header -1, the payloads in order are the whole reply. The
// first part seen sets how many parts there are: a part that says otherwise, or a second part of
// a number already held, is dropped as no part of this reply. A reply compressed with bzip2
// (Source layout, id with its top bit set) is never put together.
class SplitReply {
public:
    // More parts than this are no A2S_INFO reply (the older layout cannot even count them).
    static constexpr int MaxParts = 15;

    // Takes one packet with the split header. Gives Answer when it completed the reply (read it
    // with Whole()), Fragment while parts are missing, Truncated for a packet too short to hold a
    // part header, Garbage for a part beyond MaxParts or one that contradicts the first part.
    ReplyVerdict Add(const QByteArray& datagram);
    // The reply the parts make, one-packet header included.
    const QByteArray& Whole() const { return whole_; }

private:
    struct Layout {
        qsizetype payloadAt;
        bool numberInNibbles;
    };
    // The older layout, the Source layout, and the Source layout without the size field.
    static constexpr std::array<Layout, 3> Layouts{{{9, true}, {12, false}, {10, false}}};
    struct Numbering {
        int count;
        int number;
    };
    // How many parts `part` says there are and which one it is, read in `layout`; empty when it
    // is no part in that layout.
    std::optional<Numbering> NumberingOf(const QByteArray& part, const Layout& layout) const;
    bool FitsFirstPart(const QByteArray& part) const;
    bool TryAssemble(const Layout& layout);

    bool haveId_ = false;
    std::uint32_t id_ = 0;
    std::vector<QByteArray> parts_;
    QByteArray whole_;
};

}  // namespace qv
