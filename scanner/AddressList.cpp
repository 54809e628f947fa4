#include "scanner/AddressList.h"

#include <charconv>
#include <limits>

namespace qv {

AddressList AddressList::FromRange(const std::array<std::int64_t, 4>& from,
                                   const std::array<std::int64_t, 4>& to) {
    AddressList list;
    // 128 bits hold the product of four sizes of up to 2^32 each without overflow.
    unsigned __int128 count = 1;
    for (int o = 0; o < 4; ++o) {
        if (from[o] > to[o]) return list;  // that octet's loop runs zero times
        list.from_[o] = from[o];
        list.size_[o] = to[o] - from[o] + 1;
        count *= static_cast<unsigned __int128>(list.size_[o]);
    }
    if (count > static_cast<unsigned __int128>(std::numeric_limits<Position>::max())) {
        return AddressList();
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

QString AddressList::At(Position i) const {
    if (i < 1 || i > count_) return QString();
    if (!explicit_.empty()) return explicit_[static_cast<std::size_t>(i - 1)];
    // Position i is the (i-1)th address in mixed radix, the fourth octet the fastest digit.
    std::int64_t rest = i - 1;
    std::array<std::int64_t, 4> octet{};
    for (int o = 3; o >= 0; --o) {
        octet[o] = from_[o] + rest % size_[o];
        rest /= size_[o];
    }
    // Written by hand rather than with QString::arg: this runs once per position of every scan.
    char text[4 * 11];  // four octets of up to ten digits each, three dots
    char* end = text;
    for (int o = 0; o < 4; ++o) {
        if (o > 0) *end++ = '.';
        end = std::to_chars(end, text + sizeof text, octet[o]).ptr;
    }
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

std::optional<std::int64_t> ParseOctetBox(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Far beyond any octet; keeps the arithmetic of a range inside 64 bits.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return value;
}

}  // namespace qv
