#include "windows/FoundRowAddress.h"

#include "scanner/GameCatalogue.h"
#include "scanner/IPv4Text.h"

namespace qv {

std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    if (!found) return std::nullopt;
    std::uint16_t port = 0;
    if (found->game > forms.LastGameRow() || !ParsePort(forms.GamePortText(found->game), &port)) {
        ParsePort(GameCatalogue()[static_cast<std::size_t>(found->game)].initialPort, &port);
    }
    return FormatIPv4(found->address) + QLatin1Char(':') + QString::number(port);
}

}  // namespace qv
