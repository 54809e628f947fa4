#include "scanner/AddressList.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_set>

#include "scanner/DecimalText.h"
#include "scanner/IPv4Text.h"

namespace qv {

AddressList AddressList::FromRange(const std::array<std::int64_t, 4>& from,
                                   const std::array<std::int64_t, 4>& to) {
    AddressList list;
    unsigned __int128 count = 1;
    for (int o = 0; o < 4; ++o) {
        if (from[o] > to[o]) return list;  // that octet's loop runs zero times
        // Worked out in 128 bits: bounds far apart would overflow the 64-bit difference.
        const __int128 size = static_cast<__int128>(to[o]) - from[o] + 1;
        if (size > std::numeric_limits<Position>::max()) return AddressList();
        list.from_[o] = from[o];
        list.size_[o] = static_cast<std::int64_t>(size);
        // Two factors of at most 2^63 each fit in 128 bits; stop as soon as the count is too big.
        count *= static_cast<unsigned __int128>(size);
        if (count > static_cast<unsigned __int128>(std::numeric_limits<Position>::max())) {
            return AddressList();
        }
    }
    list.count_ = static_cast<Position>(count);
    return list;
}

AddressList AddressList::FromEntries(std::vector<QString> entries) {
    AddressList list;
    list.count_ = static_cast<Position>(entries.size());
    list.explicit_ = std::move(entries);
    return list;
}

std::array<std::int64_t, 4> AddressList::OctetsAt(Position i) const {
    // Position i is the (i-1)th address in mixed radix, the fourth octet the fastest digit.
    std::int64_t rest = i - 1;
    std::array<std::int64_t, 4> octet{};
    for (int o = 3; o >= 0; --o) {
        octet[o] = from_[o] + rest % size_[o];
        rest /= size_[o];
    }
    return octet;
}

QString AddressList::At(Position i) const {
    if (i < 1 || i > count_) return QString();
    if (!explicit_.empty()) return explicit_[static_cast<std::size_t>(i - 1)];
    const std::array<std::int64_t, 4> octet = OctetsAt(i);
    // Written by hand rather than with QString::arg: this runs once per position of every scan.
    char text[4 * 21];  // four signed 64-bit values of up to twenty characters, three dots
    char* end = text;
    for (int o = 0; o < 4; ++o) {
        if (o > 0) *end++ = '.';
        end = std::to_chars(end, text + sizeof text, octet[o]).ptr;
    }
    QString entry(static_cast<qsizetype>(end - text), Qt::Uninitialized);
    QChar* out = entry.data();
    for (const char* c = text; c != end; ++c) *out++ = QLatin1Char(*c);
    return entry;
}

std::optional<std::uint32_t> AddressList::AddressAt(Position i) const {
    if (i < 1 || i > count_) return std::nullopt;
    std::uint32_t address = 0;
    if (!explicit_.empty()) {
        if (!ParseIPv4(explicit_[static_cast<std::size_t>(i - 1)], &address)) return std::nullopt;
        return address;
    }
    for (const std::int64_t octet : OctetsAt(i)) {
        if (octet < 0 || octet > 255) return std::nullopt;
        address = (address << 8) | static_cast<std::uint32_t>(octet);
    }
    return address;
}

std::optional<Position> AddressList::PositionOf(std::uint32_t address) const {
    if (!explicit_.empty()) {
        for (std::size_t i = 0; i < explicit_.size(); ++i) {
            std::uint32_t entry = 0;
            if (ParseIPv4(explicit_[i], &entry) && entry == address) {
                return static_cast<Position>(i) + 1;
            }
        }
        return std::nullopt;
    }
    if (count_ == 0) return std::nullopt;
    Position offset = 0;
    for (int o = 0; o < 4; ++o) {
        const std::int64_t octet = (address >> (8 * (3 - o))) & 0xFF;
        if (octet < from_[o] || octet - from_[o] >= size_[o]) return std::nullopt;
        offset = offset * size_[o] + (octet - from_[o]);
    }
    return offset + 1;
}

bool AddressList::OverlapsBlock(std::uint32_t network, int prefixLength) const {
    const std::uint32_t mask =
        prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(prefixLength, 32));
    const std::uint32_t first = network & mask;
    const std::uint32_t last = first | ~mask;
    if (!explicit_.empty()) {
        for (const QString& entry : explicit_) {
            std::uint32_t address = 0;
            if (ParseIPv4(entry, &address) && address >= first && address <= last) return true;
        }
        return false;
    }
    if (count_ == 0) return false;
    // A block is a range of each octet of its own, so it meets the list's range where every octet
    // of the two meets.
    for (int o = 0; o < 4; ++o) {
        const int shift = 8 * (3 - o);
        const std::int64_t low = (first >> shift) & 0xFF;
        const std::int64_t high = (last >> shift) & 0xFF;
        if (high < from_[o] || low >= from_[o] + size_[o]) return false;
    }
    return true;
}

AddressList AddressList::DistinctAddresses() const {
    if (!explicit_.empty()) {
        std::vector<QString> addresses;
        std::unordered_set<std::uint32_t> seen;
        for (const QString& entry : explicit_) {
            std::uint32_t address = 0;
            if (ParseIPv4(entry, &address) && seen.insert(address).second) {
                addresses.push_back(FormatIPv4(address));
            }
        }
        return FromEntries(std::move(addresses));
    }
    if (count_ == 0) return AddressList();
    std::array<std::int64_t, 4> from{};
    std::array<std::int64_t, 4> to{};
    for (int o = 0; o < 4; ++o) {
        from[o] = std::max<std::int64_t>(from_[o], 0);
        to[o] = std::min<std::int64_t>(from_[o] + size_[o] - 1, 255);
    }
    return FromRange(from, to);
}

std::optional<std::int64_t> ParseOctetBox(const QString& text) {
    // A sign is part of the number: "-1" is -1 and lists as "-1.0.0.1", which the probe set then
    // refuses to connect to; "+3" is 3. The bounds lie far beyond any octet, and keep the
    // arithmetic of a range inside 64 bits.
    constexpr std::int64_t Limit = std::numeric_limits<std::uint32_t>::max();
    return ParseDecimal(text, -Limit, Limit, {.blanksAround = true, .sign = true});
}

}  // namespace qv
