#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "query/DatagramSocket.h"
#include "scanner/AddressList.h"

namespace qv {

// Where a search of the LAN broadcasts, and whom it takes the answers from. Every run that
// broadcasts (a sweep, the LAN search) and the socket's view of what is on the LAN go by this one
// rule, so that they never disagree on what the LAN is.
class LanReach {
public:
    // The attached subnets a search reaches: with a range, those it overlaps, loopback among them
    // when the range reaches into it; without one, every attached subnet but loopback, since a
    // server of this machine answers on its network address as well and would be listed twice.
    LanReach(const std::vector<Subnet>& attached, const std::optional<AddressList>& range);

    const std::vector<Subnet>& Subnets() const { return subnets_; }
    // True for an address a broadcast's answers are taken from: inside one of the subnets, a
    // host's address there, an address a server can have, and in the range if there is one.
    bool TakesAnswerFrom(std::uint32_t address) const;
    // True when `address` is no host's in one of the subnets: its broadcast address, or its
    // network address (a subnet of two or one address has none). Neither is asked on its own:
    // the network address would only wait out the link's resolution.
    bool IsNoHostAddress(std::uint32_t address) const;

private:
    std::vector<Subnet> subnets_;
    std::optional<AddressList> range_;
};

}  // namespace qv
