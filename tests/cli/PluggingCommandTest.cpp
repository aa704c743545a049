// Cleaners coming and going: `ports --watch` and `--wait`, with a scripted device monitor.
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliFixture.h"
#include "Utf8.h"

namespace {

using testhost::SimHidBus;

class PluggingTest : public CliTest {
  protected:
    sim::Cleaner second;
    // Tests put copies of these on the bus, so a later change here does not reach it, but the
    // copies still point to the same cleaner.
    testhost::SimHidInterface one = SimHidBus::CleanerInterface(1);
    testhost::SimHidInterface two = SimHidBus::CleanerInterface(2);
    const std::string path1 = cli::ToUtf8(SimHidBus::CleanerPath(1));
    const std::string path2 = cli::ToUtf8(SimHidBus::CleanerPath(2));

    void SetUp() override {
        second.settings.esn = "QV20077";
        // Makes the interface at path2 answer as QV20077.
        two.cleaner = &second;
    }
    // A final line break adds no empty line: "a\nb\n" gives two lines.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The path is the same whatever was plugged, yet the expected lines name three different ones,
    // so the watch must find the change on the bus itself.
    static std::vector<platform::DeviceEvent> Word(bool arrival) {
        return {{arrival, L"/dev/hidraw9"}};
    }
};

TEST_F(PluggingTest, WatchPrintsTheListThenEachArrivalAndRemoval) {
    testhost::SimHidInterface held = SimHidBus::CleanerInterface(3);
    // An interface in use elsewhere is listed without an ESN, although a cleaner is attached to it
    // here.
    held.heldElsewhere = true;
    held.cleaner = &second;
    for (bool json : {true, false}) {
        SCOPED_TRACE(json ? "json" : "text");
        // The previous pass left the bus changed, the interrupt set and the wait count advanced;
        // without these resets the second pass would not replay the script.
        hidBus.interfaces = {SimHidBus::OtherInterface(0), one};
        console.interrupted = false;
        deviceMonitor.waits = 0;
        deviceMonitor.script = [&](int wait) -> std::vector<platform::DeviceEvent> {
            switch (wait) {
                case 1:
                    hidBus.interfaces.push_back(two);
                    return Word(true);
                case 2:
                    hidBus.interfaces.push_back(held);
                    return Word(true);
                case 3:
                    // Index 0 is the interface that is no cleaner, so index 1 is `one`; the two
                    // added later stay.
                    hidBus.interfaces.erase(hidBus.interfaces.begin() + 1);
                    return Word(false);
                case 5:
                    console.interrupted = true;  // Ctrl-C
                    return {};
                default:
                    return {};  // a quiet second
            }
        };
        std::vector<std::string> arguments{"ports", "--watch"};
        if (json) arguments.push_back("--json");
        ASSERT_EQ(Run(arguments), 0) << console.err;
        const std::string at = "2026-12-15 12:00:00.000";
        std::vector<std::string> lines = Lines(console.out);
        if (json) {
            // Each line one JSON object, its members in this order.
            const auto object = [&](const char* event, const std::string& port, const char* state,
                                    const char* esn) {
                // ordered_json keeps the order of insertion, whereas plain json would sort the
                // keys and the dumped text would differ.
                nlohmann::ordered_json line;
                line["time"] = at;
                line["event"] = event;
                line["port"] = port;
                if (state != nullptr) line["state"] = state;
                // A removed cleaner still has its ESN in the line, though it can no longer be
                // asked: the watch must remember it from when it was present.
                if (esn != nullptr) line["esn"] = esn;
                return line.dump();
            };
            EXPECT_EQ(lines, (std::vector<std::string>{
                                 object("present", path1, "free", "QV10042"),
                                 object("added", path2, "free", "QV20077"),
                                 object("added", cli::ToUtf8(held.path), "in use", nullptr),
                                 object("removed", path1, nullptr, "QV10042")}));
        } else {
            // The table of `ports` (one cleaner, fifteen COM ports), then the events.
            ASSERT_EQ(lines.size(), 16u + 3u) << console.out;
            // rfind from position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(lines[0].rfind(path1, 0), 0u);
            lines.erase(lines.begin(), lines.begin() + 16);
            EXPECT_EQ(lines, (std::vector<std::string>{
                                 at + " added " + path2 + " ESN QV20077",
                                 at + " added " + cli::ToUtf8(held.path) + " (in use)",
                                 at + " removed " + path1 + " ESN QV10042"}));
        }
    }
}

// The kernel gives the freed node to the next device: between two looks one cleaner is pulled
// out and another plugged in at the same path. The monitor saw both; the watch tells both.
TEST_F(PluggingTest, WatchTellsACleanerSwappedAtTheSamePath) {
    // Only the cleaner behind the path differs, so comparing the paths before and after would show
    // no change.
    testhost::SimHidInterface swapped = one;
    swapped.cleaner = &second;
    hidBus.interfaces = {one};
    deviceMonitor.script = [&](int wait) -> std::vector<platform::DeviceEvent> {
        if (wait == 1) {
            hidBus.interfaces = {swapped};
            // The removal comes before the arrival, and the output must keep that order.
            return {{false, one.path}, {true, one.path}};
        }
        if (wait == 3) console.interrupted = true;
        return {};
    };
    ASSERT_EQ(Run({"ports", "--watch", "--json"}), 0) << console.err;
    std::vector<std::pair<std::string, std::string>> events;
    for (const std::string& line : Lines(console.out)) {
        const nlohmann::json event = nlohmann::json::parse(line);
        // Reading a const json by key needs the key to exist; the three events expected here each
        // carry an ESN.
        events.emplace_back(event["event"], event["esn"]);
    }
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{
                          {"present", "QV10042"}, {"removed", "QV10042"}, {"added", "QV20077"}}));
}

TEST_F(PluggingTest, WaitRunsTheCommandWhenTheCleanerAppears) {
    for (const std::string port : {"USB", "USB:QV20077"}) {
        SCOPED_TRACE(port);
        // For the ESN, another cleaner is there from the start.
        hidBus.interfaces = {SimHidBus::OtherInterface(0)};
        // With plain "USB" this cleaner would match at once and there would be nothing to wait
        // for.
        if (port != "USB") hidBus.interfaces.push_back(one);
        deviceMonitor.waits = 0;
        deviceMonitor.script = [&](int wait) -> std::vector<platform::DeviceEvent> {
            if (wait != 3) return {};
            hidBus.interfaces.push_back(two);
            return Word(true);
        };
        const std::uint64_t start = clock.Now();
        ASSERT_EQ(Run({"--port", port, "--wait", "10", "info"}), 0) << console.err;
        EXPECT_NE(console.out.find("QV20077"), std::string::npos) << console.out;
        // The cleaner comes at the third wait, so 3000 ms must have passed on the simulated clock,
        // but less than the 10 s allowed.
        EXPECT_GE(clock.Now() - start, 3000u);
        EXPECT_LT(clock.Now() - start, 10000u);
    }
}

TEST_F(PluggingTest, WaitGivesUpWithAClearMessage) {
    testhost::SimHidInterface held = two;
    held.heldElsewhere = true;
    // Neither cleaner can satisfy USB:QV20077: `one` has another ESN, and the one with the right
    // ESN is held elsewhere.
    hidBus.interfaces = {SimHidBus::OtherInterface(0), one, held};
    // Has no device monitor, so the wait must keep its time limit without any events.
    cli::Backends noMonitor{clock, serialPorts, hidBus, files, codec, nullptr};
    struct Case {
        std::string port;
        bool withMonitor;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"USB:QV20077", true, "quivelta: USB:QV20077: no cleaner appeared within 3 s\n"},
             {"USB:QV20077", false, "quivelta: USB:QV20077: no cleaner appeared within 3 s\n"},
             {"COM9", true, "quivelta: COM9: no cleaner appeared within 3 s\n"}}) {
        SCOPED_TRACE(c.port + (c.withMonitor ? "" : ", no monitor"));
        const std::uint64_t start = clock.Now();
        // cli::Main is called directly to choose the backends, so the previous case's message is
        // cleared by hand before the exact comparison.
        console.err.clear();
        EXPECT_EQ(cli::Main({"--port", c.port, "--wait", "3", "info"},
                            c.withMonitor ? backends : noMonitor, console),
                  1);
        EXPECT_EQ(console.err, c.message);
        EXPECT_GE(clock.Now() - start, 3000u);
        // Giving up may overrun the 3 s limit, but by less than 2 s.
        EXPECT_LT(clock.Now() - start, 5000u);
    }
    // The held cleaner was never asked; the free one only for its ESN.
    EXPECT_TRUE(second.received.empty());
    // Without this check the loop below would pass even if no command had been sent.
    EXPECT_FALSE(cleaner.received.empty());
    for (const sim::ReceivedCommand& command : cleaner.received)
        EXPECT_EQ(command.code, sim::ToByte(sim::Code::kGetEsn));
}

}  // namespace
