#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// A position in the target list. Position 0 always exists and holds the empty text; positions 1
// to UBound() hold the targets. Positions are 64 bits wide: the whole IPv4 space is 2^32 targets.
using Position = std::int64_t;

// The ordered list of target addresses (`AddressList`). A range list is kept as its eight octet
// bounds and writes the text of a position on demand, so a rebuild costs the same for 20 targets
// as for 4,294,967,296; an explicit list holds the texts that Quick refresh gathered.
class AddressList {
public:
    // Position 0 alone.
    AddressList() = default;

    // Every address with octet o from from[o] to to[o], octet 1 outermost and octet 4 fastest.
    // An octet with from > to, or a range with more than 2^63 - 1 targets, gives an empty list.
    static AddressList FromRange(const std::array<std::int64_t, 4>& from,
                                 const std::array<std::int64_t, 4>& to);
    // Positions 1 to entries.size() hold the entries in order.
    static AddressList FromEntries(std::vector<QString> entries);

    // N, the highest position; 0 means there is nothing to scan.
    Position UBound() const { return count_; }
    // The text at position i; the empty text for position 0 and for any position outside 1..N.
    QString At(Position i) const;

    // The address at position i (host byte order), without writing its text; empty where the
    // entry is no address (an octet outside 0 to 255) and outside 1..N.
    std::optional<std::uint32_t> AddressAt(Position i) const;
    // The first position that holds `address`; empty when none does.
    std::optional<Position> PositionOf(std::uint32_t address) const;
    // True when some address of the list lies in the block of `prefixLength` leading bits of
    // `network` (a subnet: its octets each run over a range of their own, as a range list's do).
    bool OverlapsBlock(std::uint32_t network, int prefixLength) const;
    // Each address of the list once, in order, without the entries that are no addresses: a range
    // narrowed to octets 0 to 255, an explicit list without its other texts and repeats. For a
    // sweep, which asks each place once and need not count what is no place.
    AddressList DistinctAddresses() const;

private:
    // The octets of position i of a range, the fourth octet the fastest digit.
    std::array<std::int64_t, 4> OctetsAt(Position i) const;

    Position count_ = 0;
    std::array<std::int64_t, 4> from_{};
    std::array<std::int64_t, 4> size_{};
    std::vector<QString> explicit_;
};

// The value of an octet box: decimal digits with an optional sign and blanks around them, leading
// zeros allowed ("007" is 7, "+3" is 3, "-1" is -1). Values outside 0 to 255 are numbers too; their
// entries are simply no addresses. Anything else, the empty text included, has no value.
std::optional<std::int64_t> ParseOctetBox(const QString& text);

}  // namespace qv
