#pragma once

#include <QString>
#include <cstdint>

namespace qv {

// The tag a probe carries from its launch into its found-server row: the game's caption, "|" and
// the tick of the launch in decimal, e.g. "Counter Strike|5230177". No caption holds a "|".
QString MakeProbeTag(const QString& caption, std::int32_t launchTick);
// The caption before the "|"; the whole text when there is none.
QString ProbeTagCaption(const QString& tag);
// The launch tick after the "|"; 0 when it is missing or not a 32-bit number.
std::int32_t ProbeTagTick(const QString& tag);

}  // namespace qv
