#pragma once

#include "scanner/AddressList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// Which box holds which bound: octet o (0 = leftmost) counts from FromBox[o] to ToBox[o].
inline constexpr OctetBox FromBox[4] = {OctetBox::Text3, OctetBox::Text4, OctetBox::Text5,
                                        OctetBox::Text6};
inline constexpr OctetBox ToBox[4] = {OctetBox::Text8, OctetBox::Text7, OctetBox::Text2,
                                      OctetBox::Text1};

// The target list that the eight boxes describe. A box without a whole decimal number (empty
// while the user retypes it, letters, a lone sign) gives the empty list until it is corrected.
AddressList AddressListFromBoxes(const ScannerForms& forms);

}  // namespace qv
