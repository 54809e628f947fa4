#include "net/QueryNetwork.h"

#include "net/MulticastAnnouncementSocket.h"
#include "net/TcpStreamTransport.h"
#include "net/UdpDatagramSocket.h"
#include "query/protocols/QueryFamily.h"

namespace qv {

std::unique_ptr<DatagramSocket> NewQuerySocket() {
    return std::make_unique<UdpDatagramSocket>();
}

void ConnectToNetwork(StatusQueryService& service, DescriptorBudget& budget) {
    service.UseStreams([&budget] { return std::make_unique<TcpStreamTransport>(budget); });
    service.UseAnnouncements([](const ListenTarget& listen) {
        const LanAnnouncements& heard = *listen.family->Announcements();
        return std::make_unique<MulticastAnnouncementSocket>(listen.subnets, heard.group,
                                                             heard.port);
    });
}

}  // namespace qv
