// Settings backup and restore: export, import, set, and the form's refusals.
#include "CliFixture.h"
#include "SettingsFile.h"

namespace {

// The simulator's factory settings, written back: ESN "QV10042", model 3, 4800 and 5300 tens
// of Hz, calibrations 100, run time 7260 s, HS limit 85, day 9497; then the flash save.
const std::vector<std::string> kDefaultWriteBack = {"08 51 56 31 30 30 34 32 00",
                                                    "25 03",
                                                    "04 c0 12",
                                                    "0f 64 00",
                                                    "15 64 00",
                                                    "23 5c 1c 00 00",
                                                    "02 55 00",
                                                    "27 19 25",
                                                    "2c b4 14",
                                                    "0b"};

TEST_F(CliTest, ExportThenImportWritesTheWindowsWriteBack) {
    ASSERT_EQ(Run({"--port", "COM1", "settings", "export", "s.json"}), 0) << console.err;
    const std::string exported = files.Contents(L"s.json");
    EXPECT_EQ(exported,
              "{\n  \"format\": \"quivelta-settings-1\",\n  \"esn\": \"QV10042\",\n"
              "  \"model\": 3,\n  \"empty_freq\": 48000,\n  \"upper_freq\": 53000,\n"
              "  \"power_cal\": 100,\n  \"temp_cal\": 100,\n  \"hs_limit\": 85,\n"
              "  \"run_time\": 121,\n  \"first_date\": 260101,\n"
              "  \"firmware\": \"QV 2.13 Dec 2025\",\n  \"interface_version\": \"2.3\"\n}\n");
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(Run({"settings", "show", "--json"}), 0);
    EXPECT_EQ(console.out, exported);

    cleaner.received.clear();
    cleaner.flash.hsLimit = 0;  // not saved yet
    ASSERT_EQ(Run({"--port", "COM1", "settings", "import", "s.json", "--yes"}), 0) << console.err;
    EXPECT_EQ(Writes(), kDefaultWriteBack);
    EXPECT_EQ(cleaner.flash, cleaner.settings);
    EXPECT_EQ(console.out, "no setting changes\nwritten, saved to flash and read back\n");
}

TEST_F(CliTest, ExportKeepsAnExistingFileWithoutForce) {
    PutFile(L"s.json", "mine");
    EXPECT_EQ(Run({"settings", "export", "s.json"}), 3);
    EXPECT_EQ(files.Contents(L"s.json"), "mine");
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_EQ(Run({"settings", "export", "s.json", "--force"}), 0);
    EXPECT_NE(files.Contents(L"s.json"), "mine");
    files.takenNames = 1000;  // no staging file can be had
    EXPECT_EQ(Run({"settings", "export", "t.json"}), 3);
    EXPECT_FALSE(files.Exists(L"t.json"));
}

TEST_F(CliTest, SetChangesOnlyTheGivenValue) {
    const sim::Settings before = cleaner.settings;
    ASSERT_EQ(Run({"settings", "set", "hs_limit=90", "--yes"}), 0) << console.err;
    EXPECT_EQ(console.out, "hs_limit: 85 -> 90\nwritten, saved to flash and read back\n");
    sim::Settings expected = before;
    expected.hsLimit = 90;
    EXPECT_EQ(cleaner.settings, expected);
    EXPECT_EQ(cleaner.flash, expected);
}

TEST_F(CliTest, SetShowsWhatTheCleanerKeeps) {
    ASSERT_EQ(Run({"settings", "set", "empty_freq=47845", "esn=AB12", "hs_limit= 88 V", "--yes"}),
              0)
        << console.err;
    EXPECT_EQ(console.out,
              "esn: QV10042 -> AB12   \n"
              "empty_freq: 48000 -> 47845 (the cleaner keeps 47840)\n"
              "hs_limit: 85 -> 88\n"
              "written, saved to flash and read back\n");
    EXPECT_EQ(cleaner.flash.emptyFreq, 4784);
    EXPECT_EQ(cleaner.flash.esn, "AB12   ");
}

TEST_F(CliTest, RefusedValuesWriteNothing) {
    const struct {
        std::vector<std::string> assignments;
        std::string messages;
    } cases[] = {
        {{"hs_limit=200"}, "quivelta: hs_limit: Enter an integer between 30 and 120.\n"},
        {{"hs_limit=abc"}, "quivelta: hs_limit: Enter an integer.\n"},
        {{"model=256"}, "quivelta: model: Enter an integer between 0 and 255.\n"},
        {{"run_time=x"}, "quivelta: run_time: Enter a positive integer.\n"},
        {{"first_date=991232"}, "quivelta: first_date: Enter an integer between 0 and 991231.\n"},
        // Every refused value is named, in the form's order.
        {{"upper_freq=70001", "empty_freq=39999", "esn=ok"},
         "quivelta: empty_freq: Enter an integer between 40000 and 60000.\n"
         "quivelta: upper_freq: Enter an integer between 50000 and 70000.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"settings", "set"};
        arguments.insert(arguments.end(), c.assignments.begin(), c.assignments.end());
        arguments.push_back("--yes");
        EXPECT_EQ(Run(arguments), 2) << c.assignments[0];
        EXPECT_EQ(console.err, c.messages + "quivelta: nothing was written\n");
    }
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CliTest, ImportRefusesFilesThatAreNoSettingsFile) {
    const std::string good =
        "{\"format\": \"quivelta-settings-1\", \"esn\": \"QV1\", \"model\": 3, \"empty_freq\": "
        "48000, \"upper_freq\": 53000, \"power_cal\": 100, \"temp_cal\": 100, \"hs_limit\": 85, "
        "\"run_time\": 121, \"first_date\": 260101";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"not json", "not a JSON file"},
        {"[1]", "not a settings file (no JSON object)"},
        {"{\"format\": \"other\"}",
         "not a settings file (\"format\" is not \"quivelta-settings-1\")"},
        {good + "}", ""},
        {good + ", \"hs_limt\": 1}", "unknown key \"hs_limt\""},
        {good + ", \"hs_limit\": true}", "\"hs_limit\" must be a number"},
        {"{\"format\": \"quivelta-settings-1\", \"esn\": \"QV1\"}", "\"model\" is missing"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto file = cli::ReadSettingsFile(c.text, error);
        EXPECT_EQ(file.has_value(), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (c.error.empty()) continue;
        PutFile(L"bad.json", c.text);
        EXPECT_EQ(Run({"settings", "import", "bad.json", "--yes"}), 3) << c.text;
        EXPECT_EQ(console.err, "quivelta: bad.json: " + c.error + "\n");
    }
    EXPECT_EQ(Run({"settings", "import", "missing.json", "--yes"}), 3);
    EXPECT_TRUE(cleaner.received.empty());
}

TEST_F(CliTest, ImportAsksOnATerminalAndOnlyYesWrites) {
    ASSERT_EQ(Run({"settings", "export", "s.json"}), 0);
    cleaner.received.clear();
    EXPECT_EQ(Run({"settings", "import", "s.json"}), 2);  // no terminal, no --yes
    EXPECT_TRUE(cleaner.received.empty());
    console.stdinTerminal = true;
    console.typed = {"no"};
    EXPECT_EQ(Run({"settings", "import", "s.json"}), 2);
    EXPECT_NE(console.err.find("Write the nine settings to the cleaner and save them to flash? "
                               "[y/N] "),
              std::string::npos);
    EXPECT_TRUE(Writes().empty());
    console.typed = {"y"};
    EXPECT_EQ(Run({"--port", "COM1", "settings", "import", "s.json"}), 0) << console.err;
    EXPECT_EQ(Writes(), kDefaultWriteBack);
}

TEST_F(CliTest, LinkLostDuringTheWriteBackIsReported) {
    cleaner.InjectFaultFor(sim::Fault::kPartialWrite, sim::Code::kSetTempCal, 1);
    EXPECT_EQ(Run({"--port", "COM1", "settings", "set", "hs_limit=90", "--yes"}), 1);
    EXPECT_EQ(console.err,
              "quivelta: write settings: link lost (a command could not be written)\n");
    EXPECT_EQ(cleaner.flash.hsLimit, 85);
}

}  // namespace
