#include "NetLab.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <QProcess>

namespace qv::test {

QString NetLab::Unavailable() {
    if (geteuid() != 0) return QStringLiteral("network namespaces need root");
    for (const char* tool : {"/usr/sbin/ip", "/usr/sbin/nft"}) {
        if (access(tool, X_OK) != 0) {
            return QStringLiteral("%1 is not installed (iproute2, nftables)")
                .arg(QString::fromLatin1(tool));
        }
    }
    NetLab probe;
    if (!probe.ok()) return QStringLiteral("cannot make network namespaces here: ") + probe.error();
    return QString();
}

NetLab::NetLab() {
    const QString id = QString::number(getpid());
    scanner_ = QStringLiteral("qvscan") + id;
    hosts_ = QStringLiteral("qvhost") + id;
    const QString s = QStringLiteral("ip -n ") + scanner_ + QLatin1Char(' ');
    const QString h = QStringLiteral("ip -n ") + hosts_ + QLatin1Char(' ');
    const QStringList steps = {
        QStringLiteral("ip netns add ") + scanner_,
        QStringLiteral("ip netns add ") + hosts_,
        s + QStringLiteral("link add vs type veth peer name vh netns ") + hosts_,
        s + QStringLiteral("addr add 10.231.255.1/16 dev vs"),
        h + QStringLiteral("addr add 10.231.255.2/16 dev vh"),
        s + QStringLiteral("link set lo up"),
        h + QStringLiteral("link set lo up"),
        s + QStringLiteral("link set vs up"),
        h + QStringLiteral("link set vh up"),
        s + QStringLiteral("route add 10.232.0.0/16 via 10.231.255.2"),
        // Every address of the routed block is the hosts side's own (bind works on any of them).
        h + QStringLiteral("route add local 10.232.0.0/16 dev lo"),
    };
    for (const QString& step : steps) {
        if (!Run(step)) return;
    }
}

NetLab::~NetLab() {
    // Deleting a namespace removes its end of the veth pair, and with it the other end.
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("netns"), QStringLiteral("del"), scanner_});
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("netns"), QStringLiteral("del"), hosts_});
}

bool NetLab::Run(const QString& command, const QByteArray& input) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    error_ = command + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return false;
}

bool NetLab::AddHosts(const std::vector<QString>& addresses) {
    QByteArray batch;
    for (const QString& a : addresses) batch += "addr add " + a.toLatin1() + "/32 dev vh\n";
    return Run(QStringLiteral("ip -n ") + hosts_ + QStringLiteral(" -batch -"), batch);
}

bool NetLab::Nft(const QString& ruleset) {
    return Run(QStringLiteral("ip netns exec ") + hosts_ + QStringLiteral(" nft -f -"),
               ruleset.toLatin1());
}

InNamespace::InNamespace(const QString& name) {
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(("/run/netns/" + name).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ok_ = home_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) close(target);
}

InNamespace::~InNamespace() {
    if (home_ < 0) return;
    setns(home_, CLONE_NEWNET);
    close(home_);
}

}  // namespace qv::test
