#include "scanner/RangeNotation.h"

#include <QList>
#include <QStringView>
#include <algorithm>

#include "scanner/DecimalText.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// One octet's bounds, "N" or "N-M", each 0 to 255 with at most three digits.
std::optional<std::pair<int, int>> OctetBounds(QStringView text) {
    auto octet = [](QStringView digits) { return ParseDecimal(digits, 0, 255, {.maxDigits = 3}); };
    const qsizetype dash = text.indexOf(u'-');
    const auto low = octet(dash < 0 ? text : text.left(dash));
    const auto high = dash < 0 ? low : octet(text.mid(dash + 1));
    if (!low || !high) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(*low), static_cast<int>(*high));
}

// How many addresses of the bounds share each one first octet.
std::int64_t BelowFirstOctet(const OctetQuad& from, const OctetQuad& to) {
    std::int64_t count = 1;
    for (std::size_t o = 1; o < from.size(); ++o) count *= std::max(0, to[o] - from[o] + 1);
    return count;
}

// CanHoldServer sets whole /8 blocks apart, so the first octet alone decides for every address of
// a range; counting by first octet stays right only while that holds.
constexpr bool FirstOctetDecides() {
    for (std::uint32_t first = 0; first < 256; ++first) {
        if (CanHoldServer(first << 24) != CanHoldServer((first << 24) | 0xFFFFFFu)) return false;
    }
    return true;
}
static_assert(FirstOctetDecides());

}  // namespace

OctetQuad OctetsOf(std::uint32_t address) {
    return {static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
            static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)};
}

QString BackwardsOctet(const OctetQuad& from, const OctetQuad& to) {
    for (std::size_t o = 0; o < from.size(); ++o) {
        if (from[o] > to[o]) {
            return QStringLiteral("octet %1 runs backwards (%2 to %3)")
                .arg(o + 1)
                .arg(from[o])
                .arg(to[o]);
        }
    }
    return QString();
}

std::int64_t AddressCount(const OctetQuad& from, const OctetQuad& to) {
    return std::max(0, to[0] - from[0] + 1) * BelowFirstOctet(from, to);
}

std::int64_t ServerAddressCount(const OctetQuad& from, const OctetQuad& to) {
    std::int64_t firstOctets = 0;
    for (int first = std::max(from[0], 0); first <= std::min(to[0], 255); ++first) {
        if (CanHoldServer(static_cast<std::uint32_t>(first) << 24)) ++firstOctets;
    }
    return firstOctets * BelowFirstOctet(from, to);
}

std::optional<std::pair<OctetQuad, OctetQuad>> ParseRangeNotation(const QString& text,
                                                                  QString* why) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        std::uint32_t address = 0;
        if (!ParseIPv4(QStringView(text).left(slash), &address)) {
            *why = QStringLiteral("a block is an address A.B.C.D, then / and the prefix length");
            return std::nullopt;
        }
        const auto prefix = ParseDecimal(QStringView(text).mid(slash + 1), 0, 32, {.maxDigits = 2});
        if (!prefix) {
            *why = QStringLiteral("the prefix length after / is a whole number from 0 to 32");
            return std::nullopt;
        }
        // A block's addresses share the prefix bits and take every value below them, so each
        // octet runs over a range of its own and the per-octet bounds hold exactly the block.
        const std::uint32_t mask = *prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - *prefix);
        return std::pair(OctetsOf(address & mask), OctetsOf(address | ~mask));
    }
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4) {
        *why = QStringLiteral("a target has four octets, each N or N-M from 0 to 255");
        return std::nullopt;
    }
    OctetQuad from{};
    OctetQuad to{};
    for (std::size_t o = 0; o < 4; ++o) {
        const auto bounds = OctetBounds(parts[static_cast<qsizetype>(o)]);
        if (!bounds) {
            *why = QStringLiteral("octet %1 is not N or N-M from 0 to 255").arg(o + 1);
            return std::nullopt;
        }
        from[o] = bounds->first;
        to[o] = bounds->second;
    }
    *why = BackwardsOctet(from, to);
    if (!why->isEmpty()) return std::nullopt;
    return std::pair(from, to);
}

}  // namespace qv
