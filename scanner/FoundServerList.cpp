#include "scanner/FoundServerList.h"

namespace qv {

int AddFoundRow(FoundServerList& list, const QString& tag, const QString& address,
                const QString& name, const QString& players) {
    const int row = list.Add(name);
    list.SetSubItem(row, TypeSubItem, tag);
    list.SetSubItem(row, PlayersSubItem, players);
    list.SetSubItem(row, IPSubItem, address);
    return row;
}

}  // namespace qv
