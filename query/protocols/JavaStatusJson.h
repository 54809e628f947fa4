#pragma once

#include <QByteArray>
#include <optional>

#include "query/protocols/JavaStatusReply.h"

namespace qv {

// The status a Java server gives as JSON, read with Qt's JSON classes:
//   version      {name, protocol}: the version's name is the server's version text
//   players      {max, online, sample: [{name, id}]}: the sample, where there is one, names some
//                of the players (vanilla servers name at most twelve, chosen at random)
//   description  the MOTD as a chat component: a string, an object with "text" and "extra" (an
//                array of components, each one maybe nested again), or an array of components
//   favicon      the server's icon as a data URL, never read
// Every text is one clean line (MinecraftLine); counts that are no numbers read as 0; a server
// that sends no sample and counts nobody lists nobody, one that counts players and sends no
// sample does not say who they are. Nesting deeper than MaxJsonDepth is no status: no server
// writes it, and it would only cost stack. Empty for anything that is no status at all: no JSON
// object, or one with none of the three.
inline constexpr int MaxJsonDepth = 32;

std::optional<JavaStatus> ReadJavaStatusJson(const QByteArray& json);

}  // namespace qv
