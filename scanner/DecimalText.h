#pragma once

#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace qv {

// What a decimal text may hold besides its digits. The default is the strictest form: digits only.
struct DecimalForm {
    // Blanks before and after the number are ignored, as a typed box's often are.
    bool blanksAround = false;
    // One leading "+" or "-".
    bool sign = false;
    // At most this many digits (leading zeros count); 0 for no limit.
    int maxDigits = 0;
};

// The value of a whole decimal number from `min` to `max`, or nothing. Leading zeros are allowed
// ("007" is 7); hexadecimal, fractions and inner blanks are not. Every parser of numbers typed by a
// user or read from an address text goes through here, so they all agree on what a number is.
// Inline, so that each caller's constant form and bounds fold into its own copy: it runs for
// every probe of a scan.
inline std::optional<std::int64_t> ParseDecimal(QStringView text, std::int64_t min,
                                                std::int64_t max, DecimalForm form = {}) {
    if (form.blanksAround) text = text.trimmed();
    bool negative = false;
    if (form.sign && !text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty() || (form.maxDigits > 0 && text.size() > form.maxDigits)) {
        return std::nullopt;
    }
    // The magnitude never needs to pass the larger bound; stopping there keeps any number of
    // digits away from overflow.
    const std::uint64_t limit =
        std::max<std::uint64_t>(min < 0 ? 0 - static_cast<std::uint64_t>(min) : 0,
                                max > 0 ? static_cast<std::uint64_t>(max) : 0);
    std::uint64_t magnitude = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit) return std::nullopt;
    }
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace qv
