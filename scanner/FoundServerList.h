#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// The ports of a server found on a port of its own rather than its game's port box: another port
// of its game's block, or a query port the user chose. `query` is where its status query was
// answered; `game` is where a player joins it, when the answer said (a GameSpy server reports it).
struct ServerPorts {
    std::optional<std::uint16_t> game;
    std::uint16_t query = 0;
    bool operator==(const ServerPorts&) const = default;
};

// The found-server list (`ListView1`): a report list with the row text in column 1 and sub-items 1
// to 3 in columns 2 to 4. Rows are numbered from 1 in the order they were added.
class FoundServerList {
public:
    virtual ~FoundServerList() = default;

    virtual void Clear() = 0;
    virtual int Count() const = 0;
    // Appends a row whose sub-items are empty until set; gives back its row number.
    virtual int Add(const QString& text) = 0;
    // Replaces the text of a row already added (its Name column).
    virtual void SetText(int row, const QString& text) = 0;
    virtual void SetSubItem(int row, int n, const QString& text) = 0;
    virtual QString Text(int row) const = 0;
    virtual QString SubItem(int row, int n) const = 0;
    // The ports a row's server was found on, kept with the row and shown in no column; empty for
    // a row whose server is on its game's port box (every row the TCP scan lists).
    virtual void SetPorts(int row, const ServerPorts& ports) = 0;
    virtual std::optional<ServerPorts> Ports(int row) const = 0;
};

// The list's column headers, left to right: the row text, then sub-items 1 to 3.
inline constexpr int FoundServerColumnCount = 4;
inline const std::array<QString, FoundServerColumnCount>& FoundServerColumnHeaders() {
    static const std::array<QString, FoundServerColumnCount> headers{
        QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Players"),
        QStringLiteral("IP")};
    return headers;
}

// Where each thing stands in a row: the server's name is the row's text, the rest are sub-items.
inline constexpr int TypeSubItem = 1;     // the probe tag: game caption, "|", launch tick
inline constexpr int PlayersSubItem = 2;  // "players/max"
inline constexpr int IPSubItem = 3;       // the server's address

// What a row shows in Name and Players until the server itself says more.
inline const QString UnknownCell = QStringLiteral("..");

// Appends a found server: its name, its tag in Type, its players and its address in IP.
int AddFoundRow(FoundServerList& list, const QString& tag, const QString& address,
                const QString& name = UnknownCell, const QString& players = UnknownCell);

}  // namespace qv
