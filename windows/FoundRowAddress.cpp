#include "windows/FoundRowAddress.h"

#include "scanner/GameCatalogue.h"
#include "scanner/IPv4Text.h"

namespace qv {

std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    const auto port = FoundRowGamePort(list, row, forms);
    if (!found || !port) return std::nullopt;
    return FormatIPv4(found->address) + QLatin1Char(':') + QString::number(*port);
}

std::optional<QUrl> FoundRowJoinUrl(const FoundServerList& list, int row,
                                    const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    const auto address = FoundRowAddress(list, row, forms);
    if (!found || !address) return std::nullopt;
    const QString& link = GameCatalogue()[static_cast<std::size_t>(found->game)].joinUrl;
    if (link.isEmpty()) return std::nullopt;
    return QUrl(link.arg(*address));
}

}  // namespace qv
