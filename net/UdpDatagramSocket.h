#pragma once

#include <QObject>

#include "query/DatagramSocket.h"

class QSocketNotifier;

namespace qv {

// The query runs' socket: one non-blocking IPv4 UDP socket on an ephemeral port, watched by one
// QSocketNotifier in Qt's event loop, so replies are read on the same loop as the probes, without
// a thread. Addresses are numbers: nothing here ever looks up a name.
class UdpDatagramSocket : public QObject, public DatagramSocket {
    Q_OBJECT
public:
    explicit UdpDatagramSocket(QObject* parent = nullptr);
    ~UdpDatagramSocket() override;

    // False when the socket could not be made; every Send then fails.
    bool IsOpen() const { return fd_ >= 0; }

    SendStatus Send(std::uint32_t address, std::uint16_t port, const QByteArray& bytes) override;
    bool Receive(Datagram* datagram) override;
    void WaitForActivity(int milliseconds) override;

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray buffer_;
};

}  // namespace qv
