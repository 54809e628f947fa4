#include "scanner/FoundServerList.h"

#include "scanner/GameCatalogue.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"
#include "scanner/ScannerForms.h"

namespace qv {

int AddFoundRow(FoundServerList& list, const QString& tag, const QString& address,
                const QString& name, const QString& players) {
    const int row = list.Add(name);
    list.SetSubItem(row, TypeSubItem, tag);
    list.SetSubItem(row, PlayersSubItem, players);
    list.SetSubItem(row, IPSubItem, address);
    return row;
}

std::optional<FoundRow> ReadFoundRow(const FoundServerList& list, int row) {
    if (row < 1 || row > list.Count()) return std::nullopt;
    // The tag holds the caption exactly as the game row showed it: no looser match is needed.
    const QString caption = ProbeTagCaption(list.SubItem(row, TypeSubItem));
    for (std::size_t g = 0; g < GameCount; ++g) {
        if (GameCatalogue()[g].caption != caption) continue;
        FoundRow found{static_cast<int>(g), 0, list.Ports(row)};
        if (!ParseIPv4(list.SubItem(row, IPSubItem), &found.address)) return std::nullopt;
        return found;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> FoundRowGamePort(const FoundServerList& list, int row,
                                              const ScannerForms& forms) {
    const auto found = ReadFoundRow(list, row);
    if (!found) return std::nullopt;
    if (found->ports && found->ports->game) return *found->ports->game;
    std::uint16_t port = 0;
    if (found->game > forms.LastGameRow() || !ParsePort(forms.GamePortText(found->game), &port)) {
        ParsePort(GameCatalogue()[static_cast<std::size_t>(found->game)].initialPort, &port);
    }
    return port;
}

}  // namespace qv
