#include "query/SplitReply.h"

#include <algorithm>
#include <array>

#include "query/ReplyReader.h"

namespace qv {
namespace {

// Header -2, the id, then the older layout's one numbering byte.
constexpr qsizetype ShortestPart = 9;
constexpr std::uint32_t CompressedFlag = 0x80000000u;
const QByteArray SinglePacketHeader("\xFF\xFF\xFF\xFF", 4);

}  // namespace

ReplyVerdict SplitReply::Add(const QByteArray& datagram) {
    if (datagram.size() < ShortestPart) return ReplyVerdict::Truncated;
    ReplyReader in(datagram, 4);
    const std::uint32_t id = in.Long();
    // A part of another reply: the server answered a later ask, and that reply replaces whatever
    // is left of the earlier one.
    if (!haveId_ || id != id_) {
        haveId_ = true;
        id_ = id;
        parts_.clear();
    }
    if (std::find(parts_.begin(), parts_.end(), datagram) != parts_.end()) {
        return ReplyVerdict::Fragment;  // the same part delivered twice
    }
    if (static_cast<int>(parts_.size()) >= MaxParts) return ReplyVerdict::Garbage;
    parts_.push_back(datagram);

    static constexpr std::array<Layout, 3> layouts{{{9, true}, {12, false}, {10, false}}};
    for (const Layout& layout : layouts) {
        if (TryAssemble(layout)) return ReplyVerdict::Answer;
    }
    return ReplyVerdict::Fragment;
}

bool SplitReply::TryAssemble(const Layout& layout) {
    if (!layout.numberInNibbles && (id_ & CompressedFlag) != 0) return false;
    std::array<const QByteArray*, MaxParts> byNumber{};
    int total = -1;
    for (const QByteArray& part : parts_) {
        if (part.size() < layout.payloadAt) return false;
        const auto b8 = static_cast<std::uint8_t>(part[8]);
        const int count = layout.numberInNibbles ? (b8 & 0x0F) : b8;
        const int number = layout.numberInNibbles ? (b8 >> 4) : static_cast<std::uint8_t>(part[9]);
        if (count < 1 || count > MaxParts || number >= count) return false;
        if (total >= 0 && count != total) return false;
        total = count;
        if (byNumber[static_cast<std::size_t>(number)] != nullptr) return false;
        byNumber[static_cast<std::size_t>(number)] = &part;
    }
    if (total < 0 || static_cast<int>(parts_.size()) != total) return false;
    if (byNumber[0]->mid(layout.payloadAt, 4) != SinglePacketHeader) return false;
    QByteArray whole;
    for (int n = 0; n < total; ++n)
        whole += byNumber[static_cast<std::size_t>(n)]->mid(layout.payloadAt);
    whole_ = whole;
    return true;
}

}  // namespace qv
