#include "scanner/IPv4Text.h"

#include "scanner/DecimalText.h"

namespace qv {

bool ParseIPv4(QStringView text, std::uint32_t* address) {
    // The four parts are views into the text, so a probe's launch allocates nothing here.
    std::uint32_t value = 0;
    qsizetype begin = 0;
    for (int part = 0; part < 4; ++part) {
        // A plain loop finds the dot: the parts are a few characters, too short for a search.
        qsizetype dot = begin;
        while (dot < text.size() && text[dot] != u'.') ++dot;
        if ((part < 3) == (dot == text.size())) return false;
        const auto octet = ParseDecimal(text.sliced(begin, dot - begin), 0, 255, {.maxDigits = 3});
        if (!octet) return false;
        value = (value << 8) | static_cast<std::uint32_t>(*octet);
        begin = dot + 1;
    }
    *address = value;
    return true;
}

QString FormatIPv4(std::uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

bool ParsePort(QStringView text, std::uint16_t* port) {
    const auto value = ParseDecimal(text, 1, 65535, {.blanksAround = true, .maxDigits = 5});
    if (!value) return false;
    *port = static_cast<std::uint16_t>(*value);
    return true;
}

}  // namespace qv
