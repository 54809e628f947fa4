#include "scanner/AddressRange.h"

namespace qv {

AddressList AddressListFromBoxes(const ScannerForms& forms) {
    std::array<std::int64_t, 4> from{};
    std::array<std::int64_t, 4> to{};
    for (int o = 0; o < 4; ++o) {
        const auto low = ParseOctetBox(forms.OctetBoxText(FromBox[o]));
        const auto high = ParseOctetBox(forms.OctetBoxText(ToBox[o]));
        if (!low || !high) return AddressList();
        from[o] = *low;
        to[o] = *high;
    }
    return AddressList::FromRange(from, to);
}

}  // namespace qv
