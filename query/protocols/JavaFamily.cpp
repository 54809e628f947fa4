#include "query/protocols/JavaFamily.h"

#include "query/protocols/JavaLegacyPing.h"
#include "query/protocols/JavaStatusReply.h"
#include "query/protocols/LanAnnouncement.h"

namespace qv {
namespace {

class JavaExchange : public ServerExchange {
public:
    explicit JavaExchange(QueryKind kind) : kind_(kind) {}

    void AskingAt(std::uint32_t address, std::uint16_t port) override {
        address_ = address;
        port_ = port;
    }

    QByteArray Request() const override {
        return legacy_ ? JavaLegacyPingRequest() : JavaStatusRequest(address_, port_);
    }

    ReplyVerdict Take(const QByteArray& bytes) override {
        const ReplyVerdict verdict = reader_.Add(bytes);
        if (verdict == ReplyVerdict::Challenge) return AskTheOlderWay();
        if (verdict != ReplyVerdict::Answer) return verdict;
        if (kind_ == QueryKind::Players) {
            info_ = ServerInfo{};
            info_.playerList = reader_.Status().info.playerList;
        } else {
            info_ = reader_.Status().info;
        }
        return ReplyVerdict::Answer;
    }

    ReplyVerdict StreamEnded() override {
        // Nothing came on a connection that was open: a server before 1.7 waiting for the rest of
        // a packet it took the handshake for, or one that closed on it.
        if (!reader_.Heard()) return AskTheOlderWay();
        return ReplyVerdict::Truncated;
    }

    const ServerInfo& Info() const override { return info_; }

private:
    // One legacy ask per exchange, on a new connection; an older server that kicks that one too,
    // or stays silent, gave no answer.
    ReplyVerdict AskTheOlderWay() {
        if (legacy_) return ReplyVerdict::Garbage;
        legacy_ = true;
        reader_ = JavaStatusReader{};
        return ReplyVerdict::Challenge;
    }

    const QueryKind kind_;
    std::uint32_t address_ = 0;
    std::uint16_t port_ = 0;
    bool legacy_ = false;
    JavaStatusReader reader_{};
    ServerInfo info_{};
};

// The port a LAN world's announcement names.
std::optional<std::uint16_t> AnnouncedPort(const QByteArray& announcement) {
    const auto world = ReadLanAnnouncement(announcement);
    return world ? std::optional(world->port) : std::nullopt;
}

}  // namespace

const QueryFamily& Java() {
    static const FamilyOf<JavaExchange> family(
        {.name = QStringLiteral("Server List Ping"),
         .namedBy = QStringLiteral("version"),
         .transport = FamilyTransport::Stream,
         .announcements = LanAnnouncements{.group = LanAnnouncementGroup,
                                           .port = LanAnnouncementPort,
                                           .listenMilliseconds = LanListenMilliseconds,
                                           .portNamed = &AnnouncedPort}});
    return family;
}

}  // namespace qv
