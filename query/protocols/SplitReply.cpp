#include "query/protocols/SplitReply.h"

#include <algorithm>
#include <array>

#include "query/protocols/ReplyReader.h"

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
    // A part that contradicts the first one seen (another number of parts, or a second, different
    // part of a number already held) is no part of this reply: dropped, so that it cannot keep the
    // good parts from making the whole.
    if (!parts_.empty() && !FitsFirstPart(datagram)) return ReplyVerdict::Garbage;
    parts_.push_back(datagram);
    for (const Layout& layout : Layouts) {
        if (TryAssemble(layout)) return ReplyVerdict::Answer;
    }
    return ReplyVerdict::Fragment;
}

std::optional<SplitReply::Numbering> SplitReply::NumberingOf(const QByteArray& part,
                                                             const Layout& layout) const {
    if (part.size() < layout.payloadAt) return std::nullopt;
    const auto b8 = static_cast<std::uint8_t>(part[8]);
    const int count = layout.numberInNibbles ? (b8 & 0x0F) : b8;
    const int number = layout.numberInNibbles ? (b8 >> 4) : static_cast<std::uint8_t>(part[9]);
    if (count < 1 || count > MaxParts || number >= count) return std::nullopt;
    return Numbering{count, number};
}

bool SplitReply::FitsFirstPart(const QByteArray& part) const {
    // In some layout both are parts of the same number of them, and no part held has its number.
    for (const Layout& layout : Layouts) {
        const auto first = NumberingOf(parts_.front(), layout);
        const auto own = NumberingOf(part, layout);
        if (!first || !own || own->count != first->count) continue;
        const bool taken = std::any_of(parts_.begin(), parts_.end(), [&](const QByteArray& held) {
            const auto numbering = NumberingOf(held, layout);
            return numbering && numbering->count == first->count &&
                   numbering->number == own->number;
        });
        if (!taken) return true;
    }
    return false;
}

bool SplitReply::TryAssemble(const Layout& layout) {
    if (!layout.numberInNibbles && (id_ & CompressedFlag) != 0) return false;
    std::array<const QByteArray*, MaxParts> byNumber{};
    int total = -1;
    for (const QByteArray& part : parts_) {
        // Parts that fit the first one in another layout only are no parts in this one.
        const auto numbering = NumberingOf(part, layout);
        if (!numbering) {
            if (total < 0) return false;
            continue;
        }
        if (total < 0) total = numbering->count;
        const auto n = static_cast<std::size_t>(numbering->number);
        if (numbering->count != total || byNumber[n] != nullptr) continue;
        byNumber[n] = &part;
    }
    if (total < 0) return false;
    for (int n = 0; n < total; ++n) {
        if (byNumber[static_cast<std::size_t>(n)] == nullptr) return false;
    }
    if (byNumber[0]->mid(layout.payloadAt, 4) != SinglePacketHeader) return false;
    QByteArray whole;
    for (int n = 0; n < total; ++n)
        whole += byNumber[static_cast<std::size_t>(n)]->mid(layout.payloadAt);
    whole_ = whole;
    return true;
}

}  // namespace qv
