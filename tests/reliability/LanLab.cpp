#include "LanLab.h"

#include <unistd.h>

#include <QProcess>

namespace qv::test {

LanLab::LanLab() : scanner_(QStringLiteral("qvlan") + QString::number(getpid())) {
    const QString s = QStringLiteral("ip -n ") + scanner_ + QLatin1Char(' ');
    for (const QString& step : {
             QStringLiteral("ip netns add ") + scanner_,
             s + QStringLiteral("link set lo up"),
             s + QStringLiteral("link add br0 type bridge"),
             s + QStringLiteral("addr add 10.233.0.1/24 brd + dev br0"),
             s + QStringLiteral("link set br0 up"),
         }) {
        if (!Run(step)) return;
    }
}

LanLab::~LanLab() {
    // Deleting a namespace removes its end of each veth pair, and with it the other end.
    for (const auto& [address, name] : hosts_) {
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("netns"), QStringLiteral("del"), name});
    }
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("netns"), QStringLiteral("del"), scanner_});
}

bool LanLab::AddHost(const QString& address) {
    const QString index = QString::number(hosts_.size());
    const QString name = scanner_ + QStringLiteral("h") + index;
    const QString port = QStringLiteral("lh") + index;
    const QString s = QStringLiteral("ip -n ") + scanner_ + QLatin1Char(' ');
    const QString h = QStringLiteral("ip -n ") + name + QLatin1Char(' ');
    hosts_[address] = name;
    for (const QString& step : {
             QStringLiteral("ip netns add ") + name,
             s + QStringLiteral("link add ") + port +
                 QStringLiteral(" type veth peer name eth0 netns ") + name,
             s + QStringLiteral("link set ") + port + QStringLiteral(" master br0 up"),
             h + QStringLiteral("link set lo up"),
             h + QStringLiteral("addr add ") + address + QStringLiteral("/24 brd + dev eth0"),
             h + QStringLiteral("link set eth0 up"),
         }) {
        if (!Run(step)) return false;
    }
    return true;
}

bool LanLab::Run(const QString& command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    error_ = command + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return false;
}

}  // namespace qv::test
