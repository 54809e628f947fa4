#pragma once

#include <QString>
#include <array>

namespace qv {

// The found-server list (`ListView1`): a report list with the row text in column 1 and sub-items 1
// to 3 in columns 2 to 4. Rows are numbered from 1 in the order they were added.
class FoundServerList {
public:
    virtual ~FoundServerList() = default;

    virtual void Clear() = 0;
    virtual int Count() const = 0;
    // Appends a row whose sub-items are empty until set; gives back its row number.
    virtual int Add(const QString& text) = 0;
    virtual void SetSubItem(int row, int n, const QString& text) = 0;
    virtual QString Text(int row) const = 0;
    virtual QString SubItem(int row, int n) const = 0;
};

// The list's column headers, left to right: the row text, then sub-items 1 to 3.
inline constexpr int FoundServerColumnCount = 4;
inline const std::array<QString, FoundServerColumnCount>& FoundServerColumnHeaders() {
    static const std::array<QString, FoundServerColumnCount> headers{
        QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Players"),
        QStringLiteral("IP")};
    return headers;
}

}  // namespace qv
