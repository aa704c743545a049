// The command line itself: usage errors, the link choice, help and version, and the exit
// statuses of a cleaner that is missing or does not answer.
#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "CliFixture.h"

namespace {

TEST_F(CliTest, UsageErrorsExitTwoAndSendNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"--port", "COM16", "info"},
        {"--port", "ttyS0", "info"},
        {"key", "up"},
        {"service", "sleep"},
        {"settings"},
        {"settings", "set", "hs_limit"},
        {"settings", "set", "hs_limt=90", "--yes"},
        {"settings", "set", "hs_limit=90", "hs_limit=91", "--yes"},
        {"settings", "set", "firmware=1", "--yes"},
        {"live", "--count", "-1"},
        {"log", "save"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const auto& a : arguments) line += a + " ";
        EXPECT_EQ(Run(arguments), 2) << line;
        EXPECT_FALSE(console.err.empty()) << line;
    }
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_TRUE(serialPorts.openRequests.empty());
}

// A device server's address is checked whole before anything connects, and an address of the
// scheme is never taken for another kind of port (a USB device path, for its slashes).
TEST_F(CliTest, RemoteAddressesAreRefusedByNameBeforeAnythingConnects) {
    struct Case {
        const char* port;
        const char* err;
    } const cases[] = {
        {"rfc2217://127.0.0.1:82537", "the port number must be 1 to 65535"},
        {"rfc2217://127.0.0.1:0", "the port number must be 1 to 65535"},
        {"rfc2217://:3001", "the host is empty"},
        {"rfc2217://depot-server", "the port number is missing"},
        {"rfc2217://depot-server:3001x", "text follows the port number"},
        {"rfc2217://", "the host is empty"},
        {"RFC2217://depot-server:3001/x", "text follows the port number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({"--port", c.port, "info"}), 2) << c.port;
        EXPECT_EQ(console.err, std::string("quivelta: --port ") + c.port + ": " + c.err + "\n");
        console.environment["QUIVELTA_PORT"] = c.port;
        EXPECT_EQ(Run({"info"}), 2) << c.port;
        console.environment.erase("QUIVELTA_PORT");
    }
    EXPECT_TRUE(serialPorts.openRequests.empty());
    EXPECT_TRUE(hidBus.openRequests.empty());
}

// Counts and intervals are whole decimal numbers: a leading zero is decimal, never octal, and
// a refusal names the range in whole numbers.
TEST_F(CliTest, LiveNumbersAreWholeDecimalNumbers) {
    const std::string notWhole = " is not a whole decimal number\n";
    const std::string range = " is not in the range 0 to 2147483647\n";
    const struct {
        std::vector<std::string> options;
        std::string err;
        int rows;
    } cases[] = {
        {{"--count", "010"}, "", 10},
        {{"--count", "02", "--interval", "0100"}, "", 2},
        {{"--count", "0x3"}, "quivelta: --count 0x3" + notWhole, 0},
        {{"--count", "1e3"}, "quivelta: --count 1e3" + notWhole, 0},
        {{"--count", "+3"}, "quivelta: --count +3" + notWhole, 0},
        {{"--count", "-1"}, "quivelta: --count -1" + range, 0},
        {{"--count", "2147483648"}, "quivelta: --count 2147483648" + range, 0},
        {{"--count", "99999999999999999999"}, "quivelta: --count 99999999999999999999" + range, 0},
        {{"--count", "1", "--interval", "1.5"}, "quivelta: --interval 1.5" + notWhole, 0},
        {{"--count", "1", "--interval", "-5"}, "quivelta: --interval -5" + range, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"live", "--csv"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(arguments), c.err.empty() ? 0 : 2) << c.options[1];
        EXPECT_EQ(console.err, c.err);
        const auto lines = std::count(console.out.begin(), console.out.end(), '\n');
        EXPECT_EQ(c.err.empty() ? lines - 1 : lines, c.rows) << c.options[1];
    }
    // The wait for a cleaner to appear is such a number too, refused before any search.
    hidBus.openRequests.clear();
    for (const char* seconds : {"0x3", "-1", "2.5"}) {
        EXPECT_EQ(Run({"--wait", seconds, "info"}), 2) << seconds;
        EXPECT_TRUE(console.err.starts_with(std::string("quivelta: --wait ") + seconds + " is not"))
            << console.err;
    }
    EXPECT_TRUE(hidBus.openRequests.empty());
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(console.out.find("settings"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(console.out.rfind("quivelta ", 0), 0u) << console.out;
}

TEST_F(CliTest, PortComesFromOptionThenEnvironmentThenUsb) {
    console.environment["QUIVELTA_PORT"] = "com1";
    ASSERT_EQ(Run({"info"}), 0) << console.err;
    ASSERT_EQ(serialPorts.openRequests.size(), 1u);
    EXPECT_EQ(serialPorts.openRequests[0], L"\\\\.\\COM1");
    // COM2 opens, but no cleaner answers there.
    EXPECT_EQ(Run({"--port", "COM2", "info"}), 1);
    EXPECT_EQ(serialPorts.openRequests.back(), L"\\\\.\\COM2");
    EXPECT_EQ(console.err, "quivelta: read-out: Timeout ... 11\n");
}

TEST_F(CliTest, MissingCleanerFailsToConnect) {
    serialPorts.cleanerPort = L"COM3";
    serialPorts.ports = {L"COM3"};
    EXPECT_EQ(Run({"--port", "COM1", "info"}), 1);
    EXPECT_EQ(console.err, "quivelta: connect COM1: Port unavailable\n");
    hidBus.interfaces = {testhost::SimHidBus::OtherInterface(1)};
    EXPECT_EQ(Run({"info"}), 1);
    EXPECT_EQ(console.err, "quivelta: connect USB: No ultrasonic cleaner found\n");
}

TEST_F(CliTest, SilentCleanerNamesTheStepAndTheTimeoutCount) {
    cleaner.InjectFault(sim::Fault::kNoReply, -1);
    EXPECT_EQ(Run({"--port", "COM1", "info"}), 1);
    EXPECT_EQ(console.err, "quivelta: read-out: Timeout ... 11\n");
    EXPECT_TRUE(console.out.empty());
}

// A fault inside the program has a status of its own: 1 says the cleaner did not answer.
TEST_F(CliTest, UnexpectedErrorExitsFive) {
    for (const bool standard : {true, false}) {
        console.onOut = [standard](const std::string&) {
            if (standard) throw std::runtime_error("out of order");
            throw 42;
        };
        EXPECT_EQ(Run({"--port", "COM1", "info"}), 5);
        EXPECT_EQ(console.err, standard ? "quivelta: unexpected error: out of order\n"
                                        : "quivelta: unexpected error\n");
    }
}

TEST_F(CliTest, InfoReadsIdentityAndRecordCount) {
    cleaner.settings.esn = "AB12345";
    cleaner.firmware = "QV 9.99";
    cleaner.interfaceVersion = 0x0102;
    cleaner.settings.model = 7;
    cleaner.MakeRecords(4);
    ASSERT_EQ(Run({"info"}), 0) << console.err;
    EXPECT_EQ(console.out,
              "interface version  1.2\n"
              "firmware           QV 9.99\n"
              "esn                AB12345\n"
              "model              7\n"
              "records            4\n");
    ASSERT_EQ(Run({"info", "--json"}), 0);
    EXPECT_EQ(console.out,
              "{\n  \"interface_version\": \"1.2\",\n  \"firmware\": \"QV 9.99\",\n"
              "  \"esn\": \"AB12345\",\n  \"model\": 7,\n  \"records\": 4\n}\n");
}

TEST_F(CliTest, KeyPressPrintsTheDisplayAfterIt) {
    ASSERT_EQ(Run({"key", "shift-left"}), 0) << console.err;
    EXPECT_EQ(cleaner.received.back().code, 0x2B);
    EXPECT_EQ(cleaner.lastShiftLeftPayload, (std::vector<std::uint8_t>{0x07, 0x08}));
    ASSERT_EQ(Run({"key", "right"}), 0) << console.err;
    EXPECT_EQ(cleaner.received.back().code, 0x12);
    EXPECT_EQ(console.out,
              "Ready\nTank 42.0\xC2\xB0"
              "C\n");
}

TEST_F(CliTest, ConfirmationsAskAsTheWindowDoes) {
    // No terminal and no --yes: refused before anything is sent.
    EXPECT_EQ(Run({"reboot"}), 2);
    EXPECT_TRUE(cleaner.received.empty());
    console.stdinTerminal = true;
    console.typed = {"n"};
    EXPECT_EQ(Run({"log", "clear"}), 2);
    EXPECT_NE(console.err.find("This will erase all cycle logs in the ultrasonic cleaner. Are you "
                               "sure? [y/N] "),
              std::string::npos);
    const std::vector<std::uint8_t> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x1A), 0);
    console.typed = {"y"};
    cleaner.MakeRecords(2);
    EXPECT_EQ(Run({"log", "clear"}), 0) << console.err;
    EXPECT_EQ(cleaner.RecordCount(), 0);
    EXPECT_EQ(Run({"reboot", "--yes"}), 0);
    EXPECT_EQ(cleaner.reboots, 1);
}

}  // namespace

TEST_F(CliTest, VerboseTraceLinesBeginWithMillisecondsSinceTheStart) {
    clock.Advance(5000);  // stamps count from the command's start, not from the clock's
    ASSERT_EQ(Run({"--verbose", "info"}), 0) << console.err;
    // "[   ms ms] " then the line; a query's line ends with its reply and the time it took.
    const std::regex stamped(R"(\[ *(\d+) ms\] (.*))");
    const std::regex query(R"([0-9a-f]{4}\? (\d{3})ms .*)");
    std::istringstream lines(console.err);
    std::vector<std::pair<int, int>> queries;  // stamp, time the exchange took
    int lineCount = 0;
    for (std::string line; std::getline(lines, line); ++lineCount) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamped)) << line;
        const std::string rest = m[2];
        std::smatch q;
        if (std::regex_match(rest, q, query))
            queries.emplace_back(std::stoi(m[1]), std::stoi(q[1]));
    }
    EXPECT_GT(lineCount, 12);
    // The twelve start-up reads and the first poll: each one the poll period of 100 ms after
    // the end of the exchange before it.
    ASSERT_EQ(queries.size(), 13u) << console.err;
    EXPECT_LT(queries.back().first, 5000);
    for (std::size_t i = 1; i < queries.size(); ++i) {
        EXPECT_EQ(queries[i].first, queries[i - 1].first + queries[i - 1].second + 100)
            << console.err;
    }
}
