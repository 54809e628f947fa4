#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "WindowsTestSupport.h"
#include "platform/ReportList.h"
#include "scanner/AddressRange.h"
#include "scanner/Scanner.h"
#include "scanner/ScannerForms.h"
#include "tests/EventuallyTrue.h"
#include "windows/ProgressLabel.h"
#include "windows/XpButtonWidget.h"

namespace qv {
namespace {

// A listening TCP socket on a loopback address, standing for a game server.
class LoopbackListener {
public:
    explicit LoopbackListener(const char* address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &where.sin_addr);
        where.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
            ::listen(fd_, 16) != 0)
            return;
        socklen_t length = sizeof where;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &length);
        port_ = ntohs(where.sin_port);
    }
    ~LoopbackListener() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

void SetRange(Form1& form1, const QStringList& fromTo) {
    // From and to of octets 1 to 4, in that order. Setting octet 4's bounds first keeps every
    // intermediate range small.
    for (int octet : {3, 0, 1, 2}) {
        form1.SetOctetBoxText(FromBox[octet], fromTo[2 * octet]);
        form1.SetOctetBoxText(ToBox[octet], fromTo[2 * octet + 1]);
    }
}

TEST(ScanFromWindow, RefreshButtonFindsALoopbackListener) {
    LoopbackListener server("127.0.77.5");
    ASSERT_NE(server.Port(), 0);
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    SetRange(form1, {"127", "127", "0", "0", "77", "77", "1", "10"});
    ASSERT_EQ(form1.Scanner1().addressList.UBound(), 10);
    form1.Controls().txtPort[0]->setText(QString::number(server.Port()));
    form1.Controls().Check1[0]->setCheckState(Qt::Checked);

    QTest::mouseClick(form1.Controls().VykXpButton1, Qt::LeftButton, {},
                      form1.Controls().VykXpButton1->rect().center());
    test::EventuallyTrue([&] { return form1.ListItems().Count() >= 1; });
    ASSERT_GE(form1.ListItems().Count(), 1);
    EXPECT_EQ(form1.ListItems().Text(1), "..");
    EXPECT_TRUE(form1.ListItems().SubItem(1, 1).startsWith("Counter Strike|"));
    EXPECT_EQ(form1.ListItems().SubItem(1, 3), "127.0.77.5");
    // The view takes new rows in batches, a few dozen times a second.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return form1.Controls().ListView1->model()->rowCount() == form1.ListItems().Count();
        },
        2000));
    EXPECT_FALSE(form1.Scanner1().ScanBusy);

    // The progress labels show the run's last position, grown to the right from x = 336.
    test::EventuallyTrue(
        [&] { return form1.Controls().Label1->text() == "10 IP-adresses scanned"; });
    EXPECT_EQ(form1.Controls().Label1->text(), "10 IP-adresses scanned");
    EXPECT_EQ(form1.Controls().Label10->text(), "10 connections");
    EXPECT_EQ(form1.Controls().Label1->x(), 336);
    EXPECT_GT(form1.Controls().Label1->width(), 100);
}

TEST(ScanFromWindow, OctetBoxEditRebuildsTheTargetList) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    QLineEdit* last = form1.Controls().Text1;
    last->selectAll();
    QTest::keyClicks(last, "3");
    // 127.0.0-10.1-3
    EXPECT_EQ(form1.Scanner1().addressList.UBound(), 11 * 3);
    EXPECT_EQ(form1.Scanner1().addressList.At(3), "127.0.0.3");
}

TEST(ProgressLabelCaption, SettingIsCheapAndTheLabelCatchesUp) {
    QWidget host;
    ProgressLabel label(QStringLiteral("Label1"), AddressesScannedText, &host);
    label.move(336, 264);
    host.show();
    QElapsedTimer clock;
    clock.start();
    constexpr int Settings = 100000;
    EXPECT_EQ(label.Caption(), "");
    for (int i = 1; i <= Settings; ++i) label.SetCount(i);
    const qint64 elapsed = clock.elapsed();
    // Nothing on the screen has changed yet: only the count is stored.
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(label.Caption(), "100000 IP-adresses scanned");
    test::EventuallyTrue([&] { return label.text() == "100000 IP-adresses scanned"; });
    EXPECT_EQ(label.text(), "100000 IP-adresses scanned");
    EXPECT_EQ(label.pos(), QPoint(336, 264));
    EXPECT_EQ(label.size(), label.FittedSize());
    RecordProperty("caption_settings_per_ms",
                   QString::number(Settings / std::max<qint64>(elapsed, 1)).toStdString());
}

}  // namespace
}  // namespace qv
