#include "windows/FoundRowAddress.h"

#include "scanner/IPv4Text.h"

namespace qv {

std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    const auto port = FoundRowGamePort(list, row, forms);
    if (!found || !port) return std::nullopt;
    return FormatIPv4(found->address) + QLatin1Char(':') + QString::number(*port);
}

}  // namespace qv
