#include "query/FoundRows.h"

#include "query/GameCatalogue.h"
#include "query/protocols/QueryFamily.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {

std::optional<FoundRow> ReadFoundRow(const FoundServerList& list, int row) {
    if (row < 1 || row > list.Count()) return std::nullopt;
    const auto game = GameOfCaption(ProbeTagCaption(list.SubItem(row, TypeSubItem)));
    if (!game) return std::nullopt;
    FoundRow found{*game, 0, list.Ports(row)};
    if (!ParseIPv4(list.SubItem(row, IPSubItem), &found.address)) return std::nullopt;
    return found;
}

std::optional<std::uint16_t> FoundRowGamePort(const FoundServerList& list, int row,
                                              const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    if (!found) return std::nullopt;
    if (found->ports && found->ports->game) return *found->ports->game;
    std::uint16_t port = 0;
    if (found->game <= forms.LastGameRow() && ParsePort(forms.GamePortText(found->game), &port)) {
        return port;
    }
    if (ParsePort(GameAt(found->game).initialPort, &port)) return port;
    return std::nullopt;
}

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
    const QString link = GameAt(found->game).family->JoinUrl();
    if (link.isEmpty()) return std::nullopt;
    return QUrl(link.arg(*address));
}

}  // namespace qv
