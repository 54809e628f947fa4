#pragma once
// What the fuzz harnesses share: the one way a broken promise ends a run, and how a reply target
// reads its input as a run of datagrams.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scanner/CodePoints.h"

namespace qv::fuzz {

// A broken promise stops the run where libFuzzer records it.
inline void Require(bool condition) {
    if (!condition) std::abort();
}

// Text that reaches the output holds no character that acts instead of showing, by the same rule
// the cleaner keeps, code point by code point: a tag beyond the first plane is two units.
inline void RequireClean(const QString& text) {
    ForEachCodePoint(text, [](char32_t c, QStringView) { Require(!ActsInsteadOfShowing(c)); });
}

// Hands each datagram of the input to `take` in order, until it returns true: each datagram is a
// little-endian 16-bit length and that many bytes, the last one cut short by the input's end.
template <typename Take>
void ForEachDatagram(const std::uint8_t* data, std::size_t size, Take take) {
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length =
            std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const QByteArray datagram(reinterpret_cast<const char*>(data + at + 2),
                                  static_cast<qsizetype>(length));
        at += 2 + length;
        if (take(datagram)) return;
    }
}

}  // namespace qv::fuzz
