#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv::test {

// Two network namespaces made for one test and joined by a veth pair: "scanner", where the scan
// runs, and "hosts", whose addresses stand for the machines of a LAN.
//
//   scanner  10.231.255.1/16 on veth  <->  10.231.255.2/16 on veth  hosts
//
// 10.231.0.0/16 is one link: an address of it answers only if it was given to the hosts side with
// AddHosts, so every other address costs the scanner a neighbour lookup that nobody answers.
// 10.232.0.0/16 is routed through 10.231.255.2 and is local as a whole on the hosts side, so every
// address of it answers (a reset where nothing listens) behind a single neighbour entry.
// Nothing here reaches beyond the two namespaces; both vanish with the object.
class NetLab {
public:
    // Empty when namespaces can be made here; otherwise why not, for GTEST_SKIP.
    static QString Unavailable();

    NetLab();
    ~NetLab();
    NetLab(const NetLab&) = delete;
    NetLab& operator=(const NetLab&) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // Gives the hosts side these /32 addresses on the link (they then answer neighbour lookups).
    bool AddHosts(const std::vector<QString>& addresses);
    // Loads an nft ruleset into the hosts namespace.
    bool Nft(const QString& ruleset);

    const QString& ScannerName() const { return scanner_; }
    const QString& HostsName() const { return hosts_; }

    // Runs `command` through /bin/sh; false (with the output kept in error()) when it fails.
    bool Run(const QString& command, const QByteArray& input = QByteArray());

private:
    QString scanner_;
    QString hosts_;
    QString error_;
};

// A test that makes its own lab: skipped with the reason where namespaces cannot be made here.
// A fixture that sets up more calls LabTest::SetUp first and stops when it skipped or failed.
class LabTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = NetLab::Unavailable();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        lab = std::make_unique<NetLab>();
        ASSERT_TRUE(lab->ok()) << lab->error().toStdString();
    }
    bool LabReady() const { return lab && lab->ok() && !IsSkipped(); }

    std::unique_ptr<NetLab> lab;
};

// While alive, the calling thread's sockets are made in the named namespace; the thread's own
// namespace comes back when it ends. Sockets keep the namespace they were made in.
class InNamespace {
public:
    explicit InNamespace(const QString& name);
    ~InNamespace();
    InNamespace(const InNamespace&) = delete;
    InNamespace& operator=(const InNamespace&) = delete;
    bool ok() const { return ok_; }

private:
    int home_ = -1;
    bool ok_ = false;
};

}  // namespace qv::test
