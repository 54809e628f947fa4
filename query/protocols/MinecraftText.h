#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The longest line of a server's text the list shows, in UTF-16 units: a MOTD is two short lines
// in the game's own list, and a status reply may hold far more.
inline constexpr qsizetype LongestMinecraftLine = 256;

// A line of Minecraft's text (a server's description, a player's name, a LAN world's MOTD), as
// Java and Bedrock servers send it, made fit for one cell of the list: its line breaks as spaces,
// cleaned as every string of a reply (CleanText), without the formatting codes the game draws
// instead of showing ("§" and the one character after it: colours, bold, obfuscated), runs of
// blanks (which centre a MOTD in the game's own list) made one, and cut to `longest` units, never
// inside a character.
QString MinecraftLine(const QByteArray& raw, qsizetype longest = LongestMinecraftLine);
QString MinecraftLine(const QString& text, qsizetype longest = LongestMinecraftLine);

}  // namespace qv
