#pragma once

#include <QStringView>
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
std::optional<std::int64_t> ParseDecimal(QStringView text, std::int64_t min, std::int64_t max,
                                         DecimalForm form = {});

}  // namespace qv
