#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace qv {

// Dotted-quad IPv4 text (four decimal octets 0 to 255 of at most three digits, nothing else) to an
// address in host byte order. Never a name lookup.
bool ParseIPv4(QStringView text, std::uint32_t* address);
QString FormatIPv4(std::uint32_t address);

// A port box's text: a whole decimal number from 1 to 65535 of at most five digits, blanks around
// it allowed.
bool ParsePort(QStringView text, std::uint16_t* port);

}  // namespace qv
