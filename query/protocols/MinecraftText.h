#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// A line of Minecraft's text (a server's description, a player's name, a LAN world's MOTD), as
// Java and Bedrock servers send it, made fit for one cell of the list: its line breaks as spaces,
// cleaned as every string of a reply (CleanText), without the formatting codes the game draws
// instead of showing ("§" and the one character after it: colours, bold, obfuscated), and runs
// of blanks (which centre a MOTD in the game's own list) made one.
QString MinecraftLine(const QByteArray& raw);
QString MinecraftLine(const QString& text);

}  // namespace qv
