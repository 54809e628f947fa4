#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "tests/EventuallyTrue.h"
#include "windows/JoinServer.h"

namespace qv {
namespace {

// Qt's warnings while a case runs, still passed on to the handler before it.
class CaughtMessages {
public:
    CaughtMessages() { previous_ = qInstallMessageHandler(&Catch); }
    ~CaughtMessages() {
        qInstallMessageHandler(previous_);
        texts_.clear();
    }
    static const QStringList& Texts() { return texts_; }

private:
    static void Catch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        texts_ << text;
        if (previous_) previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline QStringList texts_;
};

// An environment variable set for the case's length.
class SetForTheCase {
public:
    SetForTheCase(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~SetForTheCase() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Stands for the desktop's opener: records the links Qt hands to it instead of starting a program.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> links;
public slots:
    void Record(const QUrl& link) { links << link; }
};

void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

// What follows two Joins given at once.
struct TwoJoinsCase {
    const char* name;
    bool closeAtOnce;  // the window goes before either look-up has ended, and no link opens
};

void PrintTo(const TwoJoinsCase& c, std::ostream* os) {
    *os << c.name;
}

// A handler for steam:// links registered the way a desktop file and mimeapps.list do it, in
// folders of the case's own, so that xdg-mime finds one whatever the machine has installed.
class TwoJoinsTest : public ::testing::TestWithParam<TwoJoinsCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome_.isValid() && configHome_.isValid());
        ASSERT_TRUE(QDir(dataHome_.path()).mkpath(QStringLiteral("applications")));
        Write(dataHome_.filePath(QStringLiteral("applications/quorvalinth-test-steam.desktop")),
              "[Desktop Entry]\nType=Application\nName=Steam links for a test\n"
              "Exec=true %u\nMimeType=x-scheme-handler/steam;\nNoDisplay=true\n");
        Write(configHome_.filePath(QStringLiteral("mimeapps.list")),
              "[Default Applications]\n"
              "x-scheme-handler/steam=quorvalinth-test-steam.desktop\n");
        QDesktopServices::setUrlHandler(QStringLiteral("steam"), &recorder_, "Record");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("steam")); }

    QTemporaryDir dataHome_;
    QTemporaryDir configHome_;
    SetForTheCase data_{"XDG_DATA_HOME", dataHome_.path()};
    SetForTheCase config_{"XDG_CONFIG_HOME", configHome_.path()};
    LinkRecorder recorder_;
};

// The second Join replaces the first while its handler is still looked up. The replaced look-up
// ends without Qt's warning about a process destroyed while running, also when the window goes
// with both still running, and never opens its link.
TEST_P(TwoJoinsTest, TheFirstLookUpEndsQuietlyAndOnlyTheSecondLinkOpens) {
    const TwoJoinsCase& c = GetParam();
    const QUrl first(QStringLiteral("steam://connect/127.0.96.1:27015"));
    const QUrl second(QStringLiteral("steam://connect/127.0.96.2:27016"));
    const CaughtMessages messages;
    auto window = std::make_unique<QWidget>();
    auto* join = new JoinServer(window.get());
    QList<QUrl> opened;
    QList<QUrl> unhandled;
    QObject::connect(join, &JoinServer::Opened, [&](const QUrl& link) { opened << link; });
    QObject::connect(join, &JoinServer::NoHandler, [&](const QUrl& link) { unhandled << link; });

    join->Join(first);
    join->Join(second);
    if (c.closeAtOnce) {
        window.reset();
    } else {
        ASSERT_TRUE(
            test::EventuallyTrue([&] { return !opened.isEmpty() || !unhandled.isEmpty(); }, 20000));
        // Every look-up over and gone, the replaced one too: nothing can open a link any more.
        ASSERT_TRUE(
            test::EventuallyTrue([&] { return join->findChildren<QProcess*>().isEmpty(); }, 20000));
    }
    const QList<QUrl> expected = c.closeAtOnce ? QList<QUrl>{} : QList<QUrl>{second};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(recorder_.links, expected);
    EXPECT_TRUE(unhandled.isEmpty());
    for (const QString& text : CaughtMessages::Texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("Destroyed while process")))
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoJoinsTest,
                         ::testing::Values(TwoJoinsCase{"BothLookedUp", false},
                                           TwoJoinsCase{"WindowClosedAtOnce", true}),
                         [](const ::testing::TestParamInfo<TwoJoinsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv

#include "JoinServerTest.moc"
