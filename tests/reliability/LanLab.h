#pragma once

#include <QString>
#include <map>

namespace qv::test {

// A LAN of its own for a test: a bridge in the scanner's namespace, and a namespace for each host,
// plugged into the bridge by a veth pair, so that a broadcast reaches every host once, as it
// does on a real LAN (one namespace with many addresses would answer it only once).
//
//   scanner 10.233.0.1/24 on the bridge  <->  host 10.233.0.x/24 on its own link
//
// Every other address of 10.233.0.0/24 has no host: a query there waits on the neighbour lookup
// until the kernel gives up. Nothing here reaches beyond the namespaces; all of them vanish with
// the object.
class LanLab {
public:
    LanLab();
    ~LanLab();
    LanLab(const LanLab&) = delete;
    LanLab& operator=(const LanLab&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // Plugs in a host with `address` (10.233.0.x) in a namespace of its own.
    bool AddHost(const QString& address);
    const QString& ScannerName() const { return scanner_; }
    QString HostName(const QString& address) const { return hosts_.at(address); }

private:
    bool Run(const QString& command);

    QString scanner_;
    std::map<QString, QString> hosts_;
    QString error_;
};

}  // namespace qv::test
