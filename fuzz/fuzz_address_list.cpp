// Eight octet-box texts, the target list they describe, and lookups at chosen positions. The
// reference is worked out here independently: the digits of position i - 1 in the mixed radix of
// the four octet ranges, the fourth octet fastest.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "scanner/AddressList.h"

namespace {

using qv::fuzz::Require;

// A box text: mostly short digit strings around octet values, sometimes anything at all.
QString BoxText(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return QString::number(in.ConsumeIntegralInRange<int>(-300, 300));
        case 1:
            return QString::number(in.ConsumeIntegral<std::uint32_t>());
        default:
            return QString::fromUtf8(in.ConsumeRandomLengthString(24).c_str());
    }
}

// The value a box text must have: blanks around plain decimal digits with an optional sign,
// nothing else, and at most 2^32 - 1 either way.
std::optional<std::int64_t> ReferenceValue(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.isEmpty()) return std::nullopt;
    unsigned __int128 v = 0;
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::array<std::int64_t, 4> from{};
    std::array<std::int64_t, 4> to{};
    bool allValid = true;
    for (int o = 0; o < 4; ++o) {
        const QString low = BoxText(in);
        const QString high = BoxText(in);
        const auto lv = qv::ParseOctetBox(low);
        const auto hv = qv::ParseOctetBox(high);
        Require(lv == ReferenceValue(low));
        Require(hv == ReferenceValue(high));
        if (!lv || !hv) {
            allValid = false;
            continue;
        }
        from[o] = *lv;
        to[o] = *hv;
    }
    if (!allValid) return 0;

    const qv::AddressList list = qv::AddressList::FromRange(from, to);
    unsigned __int128 expected = 1;
    for (int o = 0; o < 4; ++o) {
        expected *= from[o] > to[o] ? 0 : static_cast<unsigned __int128>(to[o] - from[o] + 1);
    }
    if (expected > static_cast<unsigned __int128>(INT64_MAX)) expected = 0;
    Require(list.UBound() == static_cast<qv::Position>(expected));
    Require(list.At(0).isEmpty());
    Require(list.At(list.UBound() + 1).isEmpty());
    Require(list.At(-1).isEmpty());
    if (list.UBound() == 0) return 0;

    // The first and last positions, then a few the input chooses.
    std::array<qv::Position, 6> positions{1, list.UBound()};
    for (std::size_t p = 2; p < positions.size(); ++p) {
        positions[p] = in.ConsumeIntegralInRange<qv::Position>(1, list.UBound());
    }
    for (qv::Position i : positions) {
        std::int64_t rest = i - 1;
        std::array<std::int64_t, 4> octet{};
        for (int o = 3; o >= 0; --o) {
            const std::int64_t span = to[o] - from[o] + 1;
            octet[o] = from[o] + rest % span;
            rest /= span;
        }
        Require(rest == 0);
        const QString want =
            QStringLiteral("%1.%2.%3.%4").arg(octet[0]).arg(octet[1]).arg(octet[2]).arg(octet[3]);
        Require(list.At(i) == want);
    }
    return 0;
}
