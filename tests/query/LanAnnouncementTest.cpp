#include <gtest/gtest.h>

#include <optional>

#include "query/protocols/LanAnnouncement.h"

// What a Java world opened to LAN multicasts, and what else may arrive on its group's port.
namespace qv {
namespace {

struct AnnouncementCase {
    const char* name;
    QByteArray datagram;
    std::optional<std::uint16_t> port;  // empty: no announcement
    QString motd;
};

void PrintTo(const AnnouncementCase& c, std::ostream* os) {
    *os << c.name;
}

class Announcements : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(Announcements, GiveThePortAndTheWorldsName) {
    const AnnouncementCase& c = GetParam();
    const auto world = ReadLanAnnouncement(c.datagram);
    ASSERT_EQ(world.has_value(), c.port.has_value());
    if (!world) return;
    EXPECT_EQ(world->port, *c.port);
    EXPECT_EQ(world->motd, c.motd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Announcements,
    ::testing::Values(
        AnnouncementCase{"AsTheGameSendsIt", "[MOTD]Steve - New World[/MOTD][AD]38211[/AD]", 38211,
                         "Steve - New World"},
        AnnouncementCase{"EarlyFormWithAddress",
                         "[MOTD]Alex - Old World[/MOTD][AD]192.168.1.20:51234[/AD]", 51234,
                         "Alex - Old World"},
        AnnouncementCase{"CodesAndLineBreak",
                         "[MOTD]\xC2\xA7"
                         "6Gold\nWorld[/MOTD][AD]40000[/AD]",
                         40000, "Gold World"},
        AnnouncementCase{"EmptyMotd", "[MOTD][/MOTD][AD]25565[/AD]", 25565, ""},
        AnnouncementCase{"NoPort", "[MOTD]World[/MOTD][AD][/AD]", std::nullopt, ""},
        AnnouncementCase{"PortZero", "[MOTD]World[/MOTD][AD]0[/AD]", std::nullopt, ""},
        AnnouncementCase{"PortBeyondRange", "[MOTD]World[/MOTD][AD]65536[/AD]", std::nullopt, ""},
        AnnouncementCase{"AdBeforeMotd", "[AD]25565[/AD][MOTD]World[/MOTD]", std::nullopt, ""},
        AnnouncementCase{"TwoMotds", "[MOTD]A[/MOTD][MOTD]B[/MOTD][AD]25565[/AD]", std::nullopt,
                         ""},
        AnnouncementCase{"Unclosed", "[MOTD]World[AD]25565[/AD]", std::nullopt, ""},
        AnnouncementCase{"SomethingElse", "M-SEARCH * HTTP/1.1\r\n", std::nullopt, ""}),
    [](const ::testing::TestParamInfo<AnnouncementCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace qv
