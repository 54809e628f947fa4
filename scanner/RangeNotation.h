#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace qv {

// Four octets, leftmost first.
using OctetQuad = std::array<int, 4>;

// The octets of an address (host byte order).
OctetQuad OctetsOf(std::uint32_t address);

// Why the bounds hold no address, naming the first octet whose lowest value lies above its
// highest ("octet 4 runs backwards (9 to 1)"); empty when every octet runs forwards. A target and
// a pair of --from and --to bounds are refused in the same words.
QString BackwardsOctet(const OctetQuad& from, const OctetQuad& to);

// The number of addresses the bounds hold, and of those that can hold a server (CanHoldServer);
// 0 when an octet runs backwards.
std::int64_t AddressCount(const OctetQuad& from, const OctetQuad& to);
std::int64_t ServerAddressCount(const OctetQuad& from, const OctetQuad& to);

// A range as scanner users write it, to the lowest and highest value of each octet (the window's
// own model of a range): per-octet ranges such as 192.168.0-10.1-20, a block with its prefix
// length such as 10.0.16.0/20 (host bits are ignored: a block's octets each run over a range of
// their own, so the bounds hold exactly the block), or one address. Never a name lookup. Fills
// `why` when the text is none of these; `why` names a part by its place, never by repeating it,
// so the caller decides how much of the text to show.
std::optional<std::pair<OctetQuad, OctetQuad>> ParseRangeNotation(const QString& text,
                                                                  QString* why);

}  // namespace qv
