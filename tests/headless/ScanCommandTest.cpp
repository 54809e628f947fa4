#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "CommandRunner.h"
#include "headless/EventWriter.h"
#include "headless/ProgressMeter.h"
#include "headless/ResultWriter.h"
#include "headless/StatusQueries.h"
#include "net/EpollProbeSet.h"
#include "platform/ReportList.h"
#include "query/FoundServerCsv.h"
#include "tests/scanner/FakeForms.h"
#include "tests/scanner/Listeners.h"

namespace qv {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "output must end with a line break";
    return lines;
}

// Servers on 127.0.77.x: Counter Strike's port on .3 and .9, a second port for Half-Life ² on .9.
// The tick counter stands still, so every tag is predictable and no probe ever times out.
class LoopbackScan : public ::testing::Test {
protected:
    struct StoppedClock : TickClock {
        std::int32_t GetTickCount() const override { return 1000; }
    };

    LoopbackScan() {
        csPort = QString::number(listeners.Add("127.0.77.3"));
        listeners.Add("127.0.77.9", csPort.toUShort());
        hl2Port = QString::number(listeners.Add("127.0.77.9"));
    }

    test::CommandResult Run(const char* format) const {
        return test::RunCommand(Arguments(format), clock);
    }

    QStringList Arguments(const char* format) const {
        return {"--from",   "127.0.77.1",
                "--to",     "127.0.77.30",
                "--game",   "Counter Strike=" + csPort,
                "--game",   "Half-Life 2=" + hl2Port,
                "--format", format};
    }

    StoppedClock clock;
    test::Listeners listeners;
    QString csPort;
    QString hl2Port;
};

TEST_F(LoopbackScan, CsvHasTheHeaderAndOneRowPerAcceptedProbe) {
    const test::CommandResult result = Run("csv");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Name,Type,Players,IP,Port");
    lines.erase(lines.begin());
    // Rows stand in the order the connections were accepted, which the kernel decides.
    std::sort(lines.begin(), lines.end());
    const std::string cs = "," + csPort.toStdString();
    const std::string hl2 = "," + hl2Port.toStdString();
    const std::vector<std::string> expected{
        "..,Counter Strike|1000,..,127.0.77.3" + cs, "..,Counter Strike|1000,..,127.0.77.9" + cs,
        "..,Half-Life \u00B2|1000,..,127.0.77.9" + hl2,  // UTF-8 C2 B2, never the digit 2
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(LoopbackScan, JsonReadsBackWithTheFieldsSplitOut) {
    const test::CommandResult result = Run("json");
    ASSERT_EQ(result.status, 0) << result.err;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(document.isArray());
    std::vector<QString> rows;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject row = value.toObject();
        EXPECT_EQ(row["Name"].toString(), "..");
        EXPECT_EQ(row["Players"].toString(), "..");
        EXPECT_EQ(row["Type"].toString(), row["game"].toString() + "|1000");
        EXPECT_EQ(row["IP"].toString(), row["ip"].toString());
        rows.push_back(row["game"].toString() + " " + QString::number(row["port"].toInt()) + " " +
                       row["ip"].toString());
    }
    std::sort(rows.begin(), rows.end());
    const std::vector<QString> expected{"Counter Strike " + csPort + " 127.0.77.3",
                                        "Counter Strike " + csPort + " 127.0.77.9",
                                        "Half-Life \u00B2 " + hl2Port + " 127.0.77.9"};
    EXPECT_EQ(rows, expected);
}

TEST(ScanCommand, TimeOutShorterThanTheServersAnswerLeavesItOut) {
    // A tarpit: a listener whose accept queue one connection already fills, so the kernel drops
    // the probe's handshake and it waits until the sweep gives it up. A plain listener beside it
    // shows that the run itself found what answered.
    test::Listeners listeners;
    const std::uint16_t port = listeners.Add("127.0.78.5", 0, 0);
    listeners.Add("127.0.78.2", port);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.78.5", &to.sin_addr);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);

    QElapsedTimer clock;
    clock.start();
    const test::CommandResult result = test::RunCommand(
        {"--from", "127.0.78.1", "--to", "127.0.78.8", "--game",
         "Half-Life=" + QString::number(port), "--timeout", "1", "--format", "csv"});
    const qint64 elapsed = clock.elapsed();
    ::close(filler);

    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_NE(lines[1].find("127.0.78.2"), std::string::npos);
    // It waited for the tarpit's time-out before printing, and not much longer.
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, 4000);
}

TEST(ScanCommand, DefaultRangeIsTheWindowsSuggestionWithHostsOneToTwenty) {
    // The local address is pinned to loopback, so the suggested range stays on this machine:
    // octets 127, 0, 35 to 45, 1 to 20.
    qputenv("QUORVALINTH_LOCAL_ADDRESS", "127.0.40.17");
    ASSERT_EQ(EpollProbeSet().LocalIP(), "127.0.40.17") << "never scan around a real address";
    test::Listeners listeners;
    const std::uint16_t port = listeners.Add("127.0.35.1");
    for (const char* address : {"127.0.45.20", "127.0.34.1", "127.0.46.1", "127.0.40.21"}) {
        listeners.Add(address, port);
    }
    const test::CommandResult result = test::RunCommand(
        {"--game", "Battlefield 1942=" + QString::number(port), "--format", "csv"});
    qunsetenv("QUORVALINTH_LOCAL_ADDRESS");
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> ips;
    for (const std::string& line : Lines(result.out)) {
        const QStringList cells = QString::fromStdString(line).split(',');
        ips.push_back(cells.value(3).toStdString());
    }
    std::sort(ips.begin() + 1, ips.end());
    EXPECT_EQ(ips, (std::vector<std::string>{"IP", "127.0.35.1", "127.0.45.20"}));
}

TEST(ResultWriter, CsvQuotesOnlyCellsThatNeedIt) {
    const struct {
        const char* cell;
        const char* written;
    } cases[] = {
        {"Counter Strike|5230177", "Counter Strike|5230177"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvCell(QString::fromUtf8(c.cell)), QString::fromUtf8(c.written));
    }
}

// A list filled by hand, as the Connect handler fills it.
void AddRow(ReportList& list, const QString& type, const QString& ip) {
    const int row = list.Add("..");
    list.SetSubItem(row, 1, type);
    list.SetSubItem(row, 2, "..");
    list.SetSubItem(row, 3, ip);
}

TEST(ResultWriter, TableAndJsonAsWholeTexts) {
    ReportList list;
    AddRow(list, "Counter Strike|5230177", "192.168.3.17");
    AddRow(list, "Half-Life \u00B2|-12", "10.0.0.1");
    test::FakeForms forms;
    forms.ports[0] = "27015";
    forms.ports[3] = "port?";
    const ResultWriter writer(list, forms);
    // Columns are as wide as their widest cell plus two; "²" is one character wide.
    EXPECT_EQ(QString::fromUtf8(writer.Table()),
              "Name  Type                    Players  IP\n"
              "..    Counter Strike|5230177  ..       192.168.3.17\n"
              "..    Half-Life \u00B2|-12         ..       10.0.0.1\n");
    EXPECT_EQ(QString::fromUtf8(writer.Json()),
              "[\n"
              "  {\"Name\": \"..\", \"Type\": \"Counter Strike|5230177\", \"Players\": \"..\", "
              "\"IP\": \"192.168.3.17\", \"game\": \"Counter Strike\", \"port\": 27015, "
              "\"ip\": \"192.168.3.17\", \"family\": \"Valve A2S\"},\n"
              "  {\"Name\": \"..\", \"Type\": \"Half-Life \u00B2|-12\", \"Players\": \"..\", "
              "\"IP\": \"10.0.0.1\", \"game\": \"Half-Life \u00B2\", \"port\": 27015, "
              "\"ip\": \"10.0.0.1\", \"family\": \"Valve A2S\"}\n"
              "]\n");
    EXPECT_EQ(ResultWriter(ReportList(), forms).Json(), "[]\n");
}

// Names as servers may send them: quotes, backslashes, control characters, letters beyond ASCII,
// a character beyond the 16-bit plane and an unpaired surrogate, which has no UTF-8 form.
TEST(ResultWriter, JsonOfAwkwardNamesAndQueryFieldsAsAWholeText) {
    ReportList list;
    AddRow(list, "Battlefield 1942|3", "10.0.0.7");
    AddRow(list, "Half-Life|4", "10.0.0.8");
    AddRow(list, "Half-Life|4", "10.0.0.9");
    list.SetText(1, QStringLiteral("say \"hi\" C:\\srv\x01\t\u00DCber \U0001F600 ") +
                        QChar(0xD800) + QStringLiteral("!"));
    list.SetText(3, QString(QChar(0xDC00)) + QChar(0xD800));
    StatusQueryResults queries;
    queries.rows.resize(3);
    queries.rows[1] =
        RowQuery{QueryOutcome::Answered, {"Wake \"Island\"", "wake", 4, 64, 2}, 23000, 1};
    queries.rows[1]->info.pingMilliseconds = 3;
    queries.rows[1]->info.password = false;
    queries.rows[1]->info.version = "v1.61";
    queries.rows[2] = RowQuery{QueryOutcome::NoAnswer, {}, 6003};
    test::FakeForms forms;
    forms.ports[2] = "06003";
    ResultWriter writer(list, forms);
    writer.SetExtraJsonFields([&queries](int row) { return queries.JsonFields(row); });
    const QByteArray json = writer.Json();
    EXPECT_EQ(json.toStdString(),
              "[\n"
              "  {\"Name\": \"say \\\"hi\\\" C:\\\\srv\\u0001\\t\xC3\x9C"
              "ber \xF0\x9F\x98\x80 "
              "\xEF\xBF\xBD!\", \"Type\": \"Battlefield 1942|3\", \"Players\": \"..\", "
              "\"IP\": \"10.0.0.7\", \"game\": \"Battlefield 1942\", \"port\": 14567, "
              "\"ip\": \"10.0.0.7\", \"family\": \"GameSpy\", \"name\": \"Wake \\\"Island\\\"\", "
              "\"map\": \"wake\", "
              "\"players\": 4, \"max_players\": 64, \"bots\": 2, \"query\": \"answered\", "
              "\"query_port\": 23000, \"reply_game\": \"Battlefield 1942\", \"ping_ms\": 3, "
              "\"password\": false, \"vac\": null, \"version\": \"v1.61\", \"dedicated\": null, "
              "\"os\": null},\n"
              "  {\"Name\": \"..\", \"Type\": \"Half-Life|4\", \"Players\": \"..\", "
              "\"IP\": \"10.0.0.8\", \"game\": \"Half-Life\", \"port\": 6003, "
              "\"ip\": \"10.0.0.8\", \"family\": \"Valve A2S\", \"name\": null, \"map\": null, "
              "\"players\": null, "
              "\"max_players\": null, \"bots\": null, \"query\": \"no answer\", "
              "\"query_port\": 6003, \"reply_game\": null, \"ping_ms\": null, \"password\": null, "
              "\"vac\": null, \"version\": null, \"dedicated\": null, \"os\": null},\n"
              "  {\"Name\": \"\xEF\xBF\xBD\xEF\xBF\xBD\", \"Type\": \"Half-Life|4\", "
              "\"Players\": \"..\", \"IP\": \"10.0.0.9\", \"game\": \"Half-Life\", "
              "\"port\": 6003, \"ip\": \"10.0.0.9\", \"family\": \"Valve A2S\"}\n"
              "]\n");
    // Strict readers take it: valid UTF-8, and JSON that reads back to the names.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(json);
    EXPECT_FALSE(utf8.hasError());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(document.array()[0].toObject()["name"].toString(), "Wake \"Island\"");
}

TEST(ProgressMeter, DrawsAtMostTwentyTimesASecondAndOnlyWhenAsked) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    EXPECT_FALSE(ProgressMeter(stream).Enabled()) << "an in-memory stream is no terminal";
    ProgressMeter meter(stream, true);
    QElapsedTimer clock;
    clock.start();
    for (std::int64_t i = 1; i <= 20000; ++i) meter.Update({i, 20000, 2 * i, 0, 7, 0, 0});
    const qint64 elapsed = clock.elapsed();
    meter.Finish({20000, 20000, 40000, 3, 0, 0, 0});
    std::fclose(stream);
    const std::string text(buffer, size);
    std::free(buffer);
    const auto draws = std::count(text.begin(), text.end(), '\r');
    EXPECT_LE(draws, 2 + elapsed / ProgressMeter::MinIntervalMilliseconds);
    EXPECT_NE(text.find("20000/20000 addresses  40000 probes  3 found  "), std::string::npos)
        << text;
    EXPECT_NE(text.find("/s  0 in flight  held by nothing\x1b[K\n"), std::string::npos) << text;
}

// The summary names what a user can act on, in the words of the rows' "query" field; what was
// not sent, what was ignored and a full queue follow only when they happened. Scripts reading
// JSON get every figure, zeros too.
TEST(QuerySummary, SaysWhatCameOfTheQueriesInPlainWords) {
    const auto counts = [](std::initializer_list<std::pair<std::int64_t QueryCounts::*, int>> set) {
        QueryCounts c;
        for (const auto& [field, value] : set) c.*field = value;
        return c;
    };
    const struct {
        QueryCounts counts;
        const char* line;
    } cases[] = {
        {QueryCounts{}, "queries: 0 packets sent, 0 answered"},
        {counts({{&QueryCounts::sent, 4},
                 {&QueryCounts::noAnswer, 1},
                 {&QueryCounts::badAnswer, 1},
                 {&QueryCounts::truncated, 2}}),
         "queries: 4 packets sent, 0 answered, 1 no answer, 1 bad answer; ignored: 2 truncated"},
        // Every send failed at once: nothing left, and the line says why.
        {counts({{&QueryCounts::noAnswer, 4096}, {&QueryCounts::notSentNoRoute, 4096}}),
         "queries: 0 packets sent, 0 answered, 4096 no answer; not sent: 4096 no route"},
        {counts({{&QueryCounts::sent, 300},
                 {&QueryCounts::answered, 2},
                 {&QueryCounts::noServer, 250},
                 {&QueryCounts::notSentRefused, 3},
                 {&QueryCounts::late, 3},
                 {&QueryCounts::foreign, 1},
                 {&QueryCounts::garbage, 1},
                 {&QueryCounts::oversized, 1},
                 {&QueryCounts::strayErrors, 5},
                 {&QueryCounts::backoffs, 7}}),
         "queries: 300 packets sent, 2 answered, 250 no server there; not sent: 3 refused; "
         "ignored: 1 from elsewhere, 3 late, 1 garbled, 1 oversized, 5 stray error reports; "
         "send queue full 7 times"},
    };
    for (const auto& c : cases) {
        StatusQueryResults results;
        results.counts = c.counts;
        EXPECT_EQ(results.Summary().toStdString(), c.line);
    }

    StatusQueryResults results;
    results.counts = counts({{&QueryCounts::sent, 9}, {&QueryCounts::notSentNoRoute, 2}});
    const QByteArray json = results.SummaryJson();
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject queries = QJsonDocument::fromJson(json).object()["queries"].toObject();
    EXPECT_EQ(queries["packets_sent"].toInt(-1), 9) << json.toStdString();
    for (const char* key :
         {"answered", "no_answer", "no_server_there", "bad_answer", "send_queue_full"}) {
        EXPECT_EQ(queries[key].toInt(-1), 0) << key;
    }
    EXPECT_EQ(queries["not_sent"]["no_route"].toInt(-1), 2);
    EXPECT_EQ(queries["not_sent"]["refused"].toInt(-1), 0);
    for (const char* key :
         {"from_elsewhere", "late", "truncated", "garbled", "oversized", "stray_error_reports"}) {
        EXPECT_EQ(queries["ignored"][key].toInt(-1), 0) << key;
    }
}

// The line names the limit that held most of the waits for room since it was last drawn, so a
// user sees whether descriptors, the neighbour table or nothing sets the pace.
TEST(ProgressMeter, SaysWhatHoldsThePace) {
    EXPECT_EQ(ProgressMeter::Line({4096, 4096, 4096, 3, 0, 0, 0}, 291.6,
                                  ProgressMeter::Holder::NeighbourTable)
                  .toStdString(),
              "[##############################] 4096/4096 addresses  4096 probes  3 found  "
              "292/s  0 in flight  held by the neighbour table");

    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    ProgressMeter meter(stream, true);
    const struct {
        std::int64_t descriptorWaits;
        std::int64_t neighbourWaits;
        const char* heldBy;
    } steps[] = {
        {0, 0, "held by nothing"},
        {0, 40, "held by the neighbour table"},
        {25, 41, "held by the descriptor limit"},  // since the last draw: 25 against 1
        {25, 41, "held by nothing"},
    };
    for (const auto& step : steps) {
        while (!meter.Due()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::fflush(stream);
        const std::size_t before = size;
        meter.Update({1, 10, 1, 0, 5, step.descriptorWaits, step.neighbourWaits});
        std::fflush(stream);
        const std::string line(buffer + before, size - before);
        EXPECT_NE(line.find(std::string(step.heldBy) + "\x1b[K"), std::string::npos) << line;
    }
    std::fclose(stream);
    std::free(buffer);
}

// A sweep of status queries shows its packets and its pace in packets a second, and which of its
// own limits held it: the neighbour table, the default rate, --rate or the kernel's full queue.
TEST(ProgressMeter, SweepLineSaysAsksAndWhatHoldsThem) {
    ProgressMeter::Figures sweep;
    sweep.asks = true;
    sweep.scanned = 1024;
    sweep.total = 4096;
    sweep.probes = 1100;
    sweep.found = 2;
    sweep.inFlight = 896;
    EXPECT_EQ(ProgressMeter::Line(sweep, 9876.4, ProgressMeter::Holder::Ceiling).toStdString(),
              "[#######.......................] 1024/4096 addresses  1100 packets  2 answered  "
              "9876 packets/s  896 in flight  held by the default rate");

    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    ProgressMeter meter(stream, true);
    const struct {
        std::int64_t neighbour, ceiling, rate, queue;
        const char* heldBy;
    } steps[] = {
        {0, 0, 0, 0, "held by nothing"},
        {5, 40, 0, 0, "held by the default rate"},
        {90, 41, 0, 0, "held by the neighbour table"},
        {90, 41, 7, 9, "held by the kernel's send queue"},
        {90, 41, 30, 9, "held by --rate"},
    };
    for (const auto& step : steps) {
        while (!meter.Due()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::fflush(stream);
        const std::size_t before = size;
        sweep.neighbourWaits = step.neighbour;
        sweep.ceilingWaits = step.ceiling;
        sweep.rateWaits = step.rate;
        sweep.queueWaits = step.queue;
        meter.Update(sweep);
        std::fflush(stream);
        const std::string line(buffer + before, size - before);
        EXPECT_NE(line.find(std::string(step.heldBy) + "\x1b[K"), std::string::npos) << line;
    }
    std::fclose(stream);
    std::free(buffer);
}

// The installed program: its options reach the entry function, and its streams stay clean.
TEST(ScanProgram, VersionAndBadOptionThroughTheRealBinary) {
    QProcess version;
    version.start(QStringLiteral(QV_SCAN_BINARY), {"--version"});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput(), "quorvalinth-scan " QV_VERSION "\n");

    QProcess bad;
    bad.start(QStringLiteral(QV_SCAN_BINARY), {"--game", "Half-Life", "--timeout", "soon"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_EQ(bad.readAllStandardOutput(), "");
    const QByteArray err = bad.readAllStandardError();
    EXPECT_TRUE(err.startsWith("quorvalinth-scan: --timeout:")) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1);
}

TEST(ScanProgram, ScanThroughAPipePrintsRowsAndNoProgress) {
    test::Listeners listeners;
    const std::uint16_t port = listeners.Add("127.0.79.4");
    QProcess scan;
    scan.start(QStringLiteral(QV_SCAN_BINARY),
               {"--from", "127.0.79.1", "--to", "127.0.79.10", "--game",
                "Counter Strike=" + QString::number(port), "--format", "csv"});
    ASSERT_TRUE(scan.waitForFinished(20000));
    EXPECT_EQ(scan.exitCode(), 0);
    EXPECT_EQ(scan.readAllStandardError(), "") << "a pipe is no terminal: no progress";
    const QList<QByteArray> lines = scan.readAllStandardOutput().split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, one row, and the empty text after the last break
    EXPECT_TRUE(lines[1].startsWith("..,Counter Strike|")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",..,127.0.79.4," + QByteArray::number(port)))
        << lines[1].toStdString();
}

struct EventLineCase {
    const char* name;
    WatchEvent event;
    const char* table;
};

void PrintTo(const EventLineCase& c, std::ostream* os) {
    *os << c.name;
}

class EventLines : public ::testing::TestWithParam<EventLineCase> {};

// --watch's lines for people: the time, the event, the game at its address and port, then what
// the event is about; the same event as one JSON object with --format jsonl.
TEST_P(EventLines, OneReadableLineOrOneJsonObject) {
    const EventLineCase& c = GetParam();
    EXPECT_EQ(EventWriter::Line(c.event, OutputFormat::Table), QByteArray(c.table));
    const QByteArray json = EventWriter::Line(c.event, OutputFormat::Jsonl);
    ASSERT_TRUE(json.endsWith('\n'));
    EXPECT_EQ(json.count('\n'), 1);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object["event"].toString(), c.event.event);
    EXPECT_EQ(object["time"].toString(), "2026-05-01T20:15:02.114Z");
    for (const auto& [key, value] : c.event.fields)
        EXPECT_EQ(object[key], value) << key.toStdString();
}

// 2026-05-01T20:15:02.114Z
constexpr std::int64_t EventTime = 1777666502114;

INSTANTIATE_TEST_SUITE_P(
    Events, EventLines,
    ::testing::Values(
        EventLineCase{"Up",
                      {"up",
                       EventTime,
                       {{"Name", "Dust \"Bowl\""},
                        {"Players", "7/16"},
                        {"game", "Counter Strike"},
                        {"port", 27015},
                        {"ip", "10.0.0.5"},
                        {"name", "Dust \"Bowl\""},
                        {"map", "de_dust2"},
                        {"players", 7}}},
                      "2026-05-01T20:15:02.114Z up      Counter Strike 10.0.0.5:27015 "
                      "\"Dust \\\"Bowl\\\"\" 7/16 de_dust2\n"},
        EventLineCase{"Changed",
                      {"changed",
                       EventTime,
                       {{"game", "Half-Life"},
                        {"ip", "10.0.0.6"},
                        {"port", 27016},
                        {"Players", "8/16"},
                        {"players", 8},
                        {"map", "crossfire"}}},
                      "2026-05-01T20:15:02.114Z changed Half-Life 10.0.0.6:27016 players=8 "
                      "map=\"crossfire\"\n"},
        // A game port its answer never gave: the address alone.
        EventLineCase{"DownWithoutAPort",
                      {"down",
                       EventTime,
                       {{"game", "Battlefield 1942"},
                        {"ip", "10.0.0.7"},
                        {"port", QJsonValue()},
                        {"since", "2026-05-01T20:14:52.000Z"}}},
                      "2026-05-01T20:15:02.114Z down    Battlefield 1942 10.0.0.7 no answer since "
                      "2026-05-01T20:14:52.000Z\n"}),
    [](const ::testing::TestParamInfo<EventLineCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace qv
