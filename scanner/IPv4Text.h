#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace qv {

// Dotted-quad IPv4 text (four decimal octets 0 to 255 of at most three digits, nothing else) to an
// address in host byte order. Never a name lookup.
bool ParseIPv4(QStringView text, std::uint32_t* address);
QString FormatIPv4(std::uint32_t address);

// False for the addresses no game server can be reached at, which are never probed or asked:
// "this network" (0.0.0.0/8), multicast (224.0.0.0/4), and the reserved block 240.0.0.0/4 with
// the limited broadcast 255.255.255.255. A datagram to a multicast group would reach every member
// of it, and a connection attempt there can only fail.
constexpr bool CanHoldServer(std::uint32_t address) {
    const std::uint32_t first = address >> 24;
    return first != 0 && first < 224;
}

// True for the loopback block, 127.0.0.0/8: every address of it is this machine itself.
constexpr bool IsLoopback(std::uint32_t address) {
    return (address >> 24) == 127;
}

// A port box's text: a whole decimal number from 1 to 65535 of at most five digits, blanks around
// it allowed.
bool ParsePort(QStringView text, std::uint16_t* port);

}  // namespace qv
