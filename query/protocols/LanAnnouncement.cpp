#include "query/protocols/LanAnnouncement.h"

#include "query/protocols/MinecraftText.h"

namespace qv {

std::optional<LanWorld> ReadLanAnnouncement(const QByteArray& datagram) {
    static const QByteArray motdOpen("[MOTD]");
    static const QByteArray motdClose("[/MOTD]");
    static const QByteArray adOpen("[AD]");
    static const QByteArray adClose("[/AD]");
    // The game's own list reads the tags in this order, and takes an announcement with a second
    // MOTD for none.
    const qsizetype motdAt = datagram.indexOf(motdOpen);
    const qsizetype motdEnd =
        motdAt < 0 ? -1 : datagram.indexOf(motdClose, motdAt + motdOpen.size());
    if (motdEnd < 0 || datagram.indexOf(motdClose, motdEnd + motdClose.size()) >= 0) {
        return std::nullopt;
    }
    const qsizetype adAt = datagram.indexOf(adOpen, motdEnd + motdClose.size());
    const qsizetype adEnd = adAt < 0 ? -1 : datagram.indexOf(adClose, adAt + adOpen.size());
    if (adEnd < 0) return std::nullopt;

    QByteArray ad = datagram.mid(adAt + adOpen.size(), adEnd - adAt - adOpen.size()).trimmed();
    if (const qsizetype colon = ad.lastIndexOf(':'); colon >= 0) ad = ad.mid(colon + 1);
    bool ok = false;
    const uint port = ad.size() <= 5 ? ad.toUInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535) return std::nullopt;
    return LanWorld{.motd = MinecraftLine(
                        datagram.mid(motdAt + motdOpen.size(), motdEnd - motdAt - motdOpen.size())),
                    .port = static_cast<std::uint16_t>(port)};
}

}  // namespace qv
