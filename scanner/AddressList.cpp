#include "scanner/AddressList.h"

#include <charconv>
#include <limits>

#include "scanner/DecimalText.h"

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

std::optional<std::int64_t> ParseOctetBox(const QString& text) {
    // A sign is part of the number: "-1" is -1 and lists as "-1.0.0.1", which the probe set then
    // refuses to connect to; "+3" is 3. The bounds lie far beyond any octet, and keep the
    // arithmetic of a range inside 64 bits.
    constexpr std::int64_t Limit = std::numeric_limits<std::uint32_t>::max();
    return ParseDecimal(text, -Limit, Limit, {.blanksAround = true, .sign = true});
}

}  // namespace qv
