#pragma once

#include <array>

#include "scanner/AddressList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// Which box holds which bound: octet o (0 = leftmost) counts from FromBox[o] to ToBox[o].
inline constexpr OctetBox FromBox[4] = {OctetBox::Text3, OctetBox::Text4, OctetBox::Text5,
                                        OctetBox::Text6};
inline constexpr OctetBox ToBox[4] = {OctetBox::Text8, OctetBox::Text7, OctetBox::Text2,
                                      OctetBox::Text1};

// The boxes' texts before the load step, Text1 to Text8: octets 1 to 3 at 255 until the suggestion
// from the local address replaces them, octet 4 from 1 to 20. Every host starts its boxes here.
inline constexpr std::array<const char*, 8> InitialOctetBoxTexts{"20",  "255", "255", "255",
                                                                 "255", "1",   "255", "255"};
inline QString InitialOctetBoxText(OctetBox box) {
    return QString::fromLatin1(InitialOctetBoxTexts[static_cast<std::size_t>(box)]);
}

// The target list that the eight boxes describe. A box without a whole decimal number (empty
// while the user retypes it, letters, a lone sign) gives the empty list until it is corrected.
AddressList AddressListFromBoxes(const ScannerForms& forms);

}  // namespace qv
