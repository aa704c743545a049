// Settings backup and restore: export, import, set, and the form's refusals.
#include <algorithm>
#include <functional>

#include "CliFixture.h"
#include "SettingsFile.h"
#include "Utf8.h"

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

// The write-back is all or nothing: one differing setting sends all nine set frames and then the
// flash save, while no difference sends none. Both outcomes are driven from the one exported file.
TEST_F(CliTest, ExportThenImportWritesTheWindowsWriteBack) {
    ASSERT_EQ(Run({"--port", "COM1", "settings", "export", "s.json"}), 0) << console.err;
    const std::string exported = files.Contents(L"s.json");
    // The file holds the form's units, not the cleaner's: 4800 tens of Hz appear as 48000, 7260 s
    // as 121 minutes, and day 9497, counted from 2000-01-01, as 260101. The last two keys describe
    // the device and are no settings, yet the import below accepts a file that has them.
    EXPECT_EQ(exported,
              "{\n  \"format\": \"quivelta-settings-1\",\n  \"esn\": \"QV10042\",\n"
              "  \"model\": 3,\n  \"empty_freq\": 48000,\n  \"upper_freq\": 53000,\n"
              "  \"power_cal\": 100,\n  \"temp_cal\": 100,\n  \"hs_limit\": 85,\n"
              "  \"run_time\": 121,\n  \"first_date\": 260101,\n"
              "  \"firmware\": \"QV 2.13 Dec 2025\",\n  \"interface_version\": \"2.3\"\n}\n");
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(Run({"settings", "show", "--json"}), 0);
    // `show --json` must print the exported text byte for byte, so its output can stand in for an
    // export.
    EXPECT_EQ(console.out, exported);

    // The same settings: nothing is written or saved.
    cleaner.received.clear();
    ASSERT_EQ(Run({"--port", "COM1", "settings", "import", "s.json", "--yes"}), 0) << console.err;
    EXPECT_EQ(console.out, "no setting changes\n");
    EXPECT_TRUE(Writes().empty());

    // Both the working settings and the flash are moved to 90, so the cleaner starts consistent
    // and the file's 85 is the one difference.
    cleaner.settings.hsLimit = cleaner.flash.hsLimit = 90;
    ASSERT_EQ(Run({"--port", "COM1", "settings", "import", "s.json", "--yes"}), 0) << console.err;
    EXPECT_EQ(Writes(), kDefaultWriteBack);
    // Equality here shows that the final "0b" frame took effect; without the save, flash would
    // still hold 90.
    EXPECT_EQ(cleaner.flash, cleaner.settings);
    EXPECT_EQ(console.out, "hs_limit: 90 -> 85\nwritten, saved to flash and read back\n");
}

// A number box whose text is no whole decimal number is refused by name, never written as some
// other number ("12a" once became 12) nor left to end the program.
TEST(SettingsFileTest, WritingANumberThatIsNoNumberIsRefused) {
    // The texts cover an empty box, no digits at all, digits with a trailing letter, and twenty
    // digits, which exceed even an unsigned 64-bit integer.
    for (const std::wstring text : {L"", L"abc", L"12a", L"99999999999999999999"}) {
        cli::SettingsFile file;
        // The order is that of the keys in the exported file, so the second text is the model. It
        // differs from the order of the write-back, where upper_freq goes last.
        file.texts = {L"QV10042", text,  L"48000", L"53000", L"100",
                      L"100",     L"85", L"121",   L"260101"};
        try {
            cli::WriteSettingsFile(file);
            // Reached only when nothing was thrown. Without it, a text that was accepted would let
            // the loop pass unnoticed.
            ADD_FAILURE() << "taken: " << cli::ToUtf8(text);
        } catch (const cli::Failure& failure) {
            EXPECT_EQ(failure.status, 3);
            EXPECT_EQ(failure.message, "model: \"" + cli::ToUtf8(text) +
                                           "\" is no whole decimal number; no settings file is "
                                           "written");
        }
    }
}

TEST_F(CliTest, ExportKeepsAnExistingFileWithoutForce) {
    PutFile(L"s.json", "mine");
    EXPECT_EQ(Run({"settings", "export", "s.json"}), 3);
    EXPECT_EQ(files.Contents(L"s.json"), "mine");
    // The name is refused before the cleaner is asked for its settings, so a taken name costs no
    // traffic.
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_EQ(Run({"settings", "export", "s.json", "--force"}), 0);
    EXPECT_NE(files.Contents(L"s.json"), "mine");
    files.takenNames = 1000;  // no staging file can be had
    // t.json is a free name, so this refusal comes from the staging file and not from the check
    // for an existing file. The name asked for must stay unused after the failure.
    EXPECT_EQ(Run({"settings", "export", "t.json"}), 3);
    EXPECT_FALSE(files.Exists(L"t.json"));
}

TEST_F(CliTest, SetChangesOnlyTheGivenValue) {
    // Copied before the run, because the write-back resends all nine settings. Comparing whole
    // structures shows that the eight not given came back unchanged.
    const sim::Settings before = cleaner.settings;
    ASSERT_EQ(Run({"settings", "set", "hs_limit=90", "--yes"}), 0) << console.err;
    EXPECT_EQ(console.out, "hs_limit: 85 -> 90\nwritten, saved to flash and read back\n");
    sim::Settings expected = before;
    expected.hsLimit = 90;
    EXPECT_EQ(cleaner.settings, expected);
    EXPECT_EQ(cleaner.flash, expected);
}

TEST_F(CliTest, SetShowsWhatTheCleanerKeeps) {
    // The assignments are given out of form order, and hs_limit has a space before it and a tab
    // after it. The report below is in form order, and the blanks around the number are dropped.
    ASSERT_EQ(Run({"settings", "set", "empty_freq=47845", "esn=AB12", "hs_limit= 88\t", "--yes"}),
              0)
        << console.err;
    // The cleaner stores tens of Hz, so 47845 becomes 4784 and reads back as 47840; the report
    // shows both numbers. An ESN shorter than seven characters is filled with spaces, so "AB12"
    // gains three.
    EXPECT_EQ(console.out,
              "esn: \"QV10042\" -> \"AB12   \"\n"
              "empty_freq: 48000 -> 47845 (the cleaner keeps 47840)\n"
              "hs_limit: 85 -> 88\n"
              "written, saved to flash and read back\n");
    EXPECT_EQ(cleaner.flash.emptyFreq, 4784);
    EXPECT_EQ(cleaner.flash.esn, "AB12   ");
}

TEST_F(CliTest, RefusedValuesWriteNothing) {
    // These are well-formed numbers outside their ranges, several just past the limit: 256,
    // 991232, 70001 and 39999. A minus sign is accepted as part of a number, so -5 gets the range
    // message and not the one for malformed text.
    const struct {
        std::vector<std::string> assignments;
        std::string messages;
    } cases[] = {
        {{"hs_limit=200"}, "quivelta: hs_limit: Enter an integer between 30 and 120.\n"},
        {{"hs_limit=-5"}, "quivelta: hs_limit: Enter an integer between 30 and 120.\n"},
        {{"model=256"}, "quivelta: model: Enter an integer between 0 and 255.\n"},
        {{"run_time=-1"}, "quivelta: run_time: Enter a positive integer.\n"},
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
        // One refused value refuses the whole command: in the last case "esn=ok" draws no message,
        // but it is not written either.
        EXPECT_EQ(Run(arguments), 2) << c.assignments[0];
        EXPECT_EQ(console.err, c.messages + "quivelta: nothing was written\n");
    }
    EXPECT_TRUE(Writes().empty());
}

// Each value of a settings file is taken exactly as given or the file is refused by name;
// a refused file writes nothing.
TEST_F(CliTest, ImportTakesOnlyWellFormedValues) {
    // The text is left without its closing brace so that a case can append a further key. It has
    // all nine settings but neither firmware nor interface_version, which makes those two
    // optional.
    const std::string good =
        "{\"format\": \"quivelta-settings-1\", \"esn\": \"QV1\", \"model\": 3, \"empty_freq\": "
        "48000, \"upper_freq\": 53000, \"power_cal\": 100, \"temp_cal\": 100, \"hs_limit\": 85, "
        "\"run_time\": 121, \"first_date\": 260101";
    const struct {
        std::string text;
        // Status 3 means the text is not a usable settings file: no JSON, another format, an
        // unknown key or a missing one. Status 2 means a setting in it is at fault, by being given
        // twice or having the wrong type.
        int status;
        std::string error;
    } cases[] = {
        {"not json", 3, "not a JSON file"},
        {"[1]", 3, "not a settings file (no JSON object)"},
        {"{\"format\": \"other\"}", 3,
         "not a settings file (\"format\" is not \"quivelta-settings-1\")"},
        {good + "}", 0, ""},
        {good + ", \"hs_limt\": 1}", 3, "unknown key \"hs_limt\""},
        {"{\"format\": \"quivelta-settings-1\", \"esn\": \"QV1\"}", 3, "\"model\" is missing"},
        {good + ", \"hs_limit\": true}", 2, "\"hs_limit\" is given twice"},
        {good + ", \"hs_limit\": 90}", 2, "\"hs_limit\" is given twice"},
        {"{\"format\": \"quivelta-settings-1\", \"esn\": 1}", 2, "\"esn\" must be a text"},
    };
    for (const auto& c : cases) {
        cli::Failure refusal{};
        // The reader is called directly first, which gives the bare message; the run through the
        // command must then give the same message behind the file's name.
        const auto file = cli::ReadSettingsFile(c.text, refusal);
        EXPECT_EQ(file.has_value(), c.error.empty()) << c.text;
        EXPECT_EQ(refusal.message, c.error) << c.text;
        // The accepted text is not run as a command, which is what lets the last line of this test
        // require that the cleaner received nothing.
        if (c.error.empty()) continue;
        PutFile(L"bad.json", c.text);
        EXPECT_EQ(Run({"settings", "import", "bad.json", "--yes"}), c.status) << c.text;
        EXPECT_EQ(console.err, "quivelta: bad.json: " + c.error + "\n");
    }
    // A number is a JSON integer, taken digit for digit.
    const struct {
        // Each text has only this one setting, so the number's form is judged before missing keys
        // are. 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. A value
        // in exponent form is refused even when it is whole: 1e3 is reported as 1000.0.
        std::string hsLimit;
        std::string error;
    } numbers[] = {
        {"85.9", "\"hs_limit\" must be a whole number, not 85.9"},
        {"99999999999999999999", "\"hs_limit\" must be a whole number, not 1e+20"},
        {"1e3", "\"hs_limit\" must be a whole number, not 1000.0"},
        {"\"85\"", "\"hs_limit\" must be a whole number"},
        {"9223372036854775808", "\"hs_limit\" must be a whole number, not 9223372036854775808"},
    };
    for (const auto& n : numbers) {
        const std::string text =
            "{\"format\": \"quivelta-settings-1\", \"hs_limit\": " + n.hsLimit + "}";
        PutFile(L"bad.json", text);
        EXPECT_EQ(Run({"settings", "import", "bad.json", "--yes"}), 2) << text;
        EXPECT_EQ(console.err, "quivelta: bad.json: " + n.error + "\n");
    }
    EXPECT_EQ(Run({"settings", "import", "missing.json", "--yes"}), 3);
    EXPECT_TRUE(cleaner.received.empty());
}

// What `settings set` takes: whole decimal numbers and ESN texts the cleaner can hold, exactly;
// anything else is refused by name before the cleaner is asked anything.
TEST_F(CliTest, SetTakesValuesExactlyOrRefusesThemByName) {
    const struct {
        std::string assignment;
        // An ESN is refused at its first character outside the set: in the seven-character text
        // that begins with C5 81, only that character is named. The byte FF is not valid UTF-8 and
        // is shown as the replacement character, EF BF BD.
        std::string refusal;  // empty: taken
        // Numbers go low byte first: "  0090 " is 90, hence 5a 00, and 240501 is day 8887, or
        // 0x22b7, hence b7 22. An ESN frame has seven characters and a zero byte, so the two
        // characters d3 8a are followed by five spaces.
        std::string write;    // the set frame sent
    } cases[] = {
        {"run_time=0x100", "run_time: \"0x100\" is not a whole number in decimal", ""},
        {"run_time=1,500", "run_time: \"1,500\" is not a whole number in decimal", ""},
        {"model=1e3", "model: \"1e3\" is not a whole number in decimal", ""},
        {"hs_limit=85.9", "hs_limit: \"85.9\" is not a whole number in decimal", ""},
        {"hs_limit=88 V", "hs_limit: \"88 V\" is not a whole number in decimal", ""},
        {"hs_limit=+88", "hs_limit: \"+88\" is not a whole number in decimal", ""},
        {"hs_limit=", "hs_limit: \"\" is not a whole number in decimal", ""},
        {"first_date=2024-05-01", "first_date: \"2024-05-01\" is not a whole number in decimal",
         ""},
        {"first_date=24/05/01", "first_date: \"24/05/01\" is not a whole number in decimal", ""},
        {"run_time=99999999999999999999",
         "run_time: \"99999999999999999999\" is not a whole number in decimal", ""},
        {"esn=\xC5\x81\xC3\x93"
         "D\xC5\xB9"
         "123",
         "esn: \"\xC5\x81\" is not in the cleaner's character set (Windows-1252)", ""},
        {"esn=ABCDEFGHIJ", "esn: \"ABCDEFGHIJ\" has 10 characters; the cleaner holds 7", ""},
        {"esn=\xFF", "esn: \"\xEF\xBF\xBD\" is not in the cleaner's character set (Windows-1252)",
         ""},
        {"hs_limit=  0090 ", "", "02 5a 00"},
        {"first_date=240501", "", "27 b7 22"},
        {"esn=\xE2\x82\xAC"
         "BCDEFG",
         "", "08 80 42 43 44 45 46 47 00"},
        {"esn=\xC3\x93\xC5\xA0", "", "08 d3 8a 20 20 20 20 20 00"},
    };
    for (const auto& c : cases) {
        // A new cleaner for each case empties the list of received commands, so the checks below
        // see this case alone.
        cleaner = sim::Cleaner{};
        const int exit = Run({"--port", "COM1", "settings", "set", c.assignment, "--yes"});
        if (!c.refusal.empty()) {
            EXPECT_EQ(exit, 2) << c.assignment;
            EXPECT_EQ(console.err, "quivelta: " + c.refusal + "\nquivelta: nothing was written\n");
            EXPECT_TRUE(cleaner.received.empty()) << c.assignment;
            continue;
        }
        EXPECT_EQ(exit, 0) << c.assignment << console.err;
        const std::vector<std::string> writes = Writes();
        // The frame is looked for among all those sent, because the other settings are written
        // back along with the one given.
        EXPECT_NE(std::find(writes.begin(), writes.end(), c.write), writes.end()) << c.assignment;
        EXPECT_EQ(cleaner.flash, cleaner.settings);
    }
}

// A setting the user did not give is written back only when the form shows it as the cleaner
// holds it; otherwise `set` names it and writes nothing.
TEST_F(CliTest, SetRefusesToReplaceWhatTheFormCannotShow) {
    const struct {
        // Each case puts a value in the cleaner that the form would alter on the way back. 7290
        // seconds are 121.5 minutes, for example, and writing 121 minutes would turn them into
        // 7260.
        std::function<void(sim::Settings&)> hold;
        std::string refusal;
    } cases[] = {
        {[](sim::Settings& s) { s.firstDay = 0xFFFF; },
         "first_date: the cleaner holds day number 65535, which the form cannot show as a date; "
         "give first_date=... to replace it"},
        {[](sim::Settings& s) { s.runTimeSeconds = 7290; },
         "run_time: the cleaner holds 7290 seconds, not whole minutes; give run_time=... to "
         "replace it"},
        {[](sim::Settings& s) { s.esn = "AB"; },
         "esn: the cleaner holds \"AB\", fewer than 7 characters before a zero byte; give "
         "esn=... to replace it"},
    };
    for (const auto& c : cases) {
        cleaner = sim::Cleaner{};
        c.hold(cleaner.settings);
        cleaner.flash = cleaner.settings;
        const sim::Settings held = cleaner.settings;
        // model=4 is acceptable in itself, so the refusal can come only from the setting that was
        // not given.
        EXPECT_EQ(Run({"--port", "COM1", "settings", "set", "model=4", "--yes"}), 2);
        EXPECT_EQ(console.err, "quivelta: " + c.refusal + "\nquivelta: nothing was written\n");
        EXPECT_TRUE(Writes().empty());
        EXPECT_EQ(cleaner.flash, held);
    }
    // Given, the value is replaced knowingly.
    cleaner = sim::Cleaner{};
    // The same unshowable day as in the first case, but now first_date is among the assignments,
    // so nothing unshowable has to be written back. 240501 is stored as day 8887.
    cleaner.settings.firstDay = cleaner.flash.firstDay = 0xFFFF;
    ASSERT_EQ(Run({"settings", "set", "model=4", "first_date=240501", "--yes"}), 0) << console.err;
    EXPECT_EQ(cleaner.flash.firstDay, 8887);
    EXPECT_EQ(cleaner.flash.model, 4);
}

// The ESN travels in the cleaner's character set both ways: a byte 0x80 comes back as 0x80.
TEST_F(CliTest, EsnBytesSurviveExportThenImport) {
    // The literal is split because a hex escape takes every hex digit that follows, and B to F
    // would be read as part of it. Byte 80 is the euro sign in Windows-1252, which the exported
    // file holds as the UTF-8 bytes E2 82 AC.
    cleaner.settings.esn = cleaner.flash.esn =
        "\x80"
        "BCDEFG";
    ASSERT_EQ(Run({"settings", "export", "s.json"}), 0) << console.err;
    EXPECT_NE(files.Contents(L"s.json").find("\"esn\": \"\xE2\x82\xAC"
                                             "BCDEFG\""),
              std::string::npos);
    // The import needs a difference, or it would write nothing and there would be no first frame
    // to compare.
    cleaner.settings.hsLimit = cleaner.flash.hsLimit = 90;
    cleaner.received.clear();
    ASSERT_EQ(Run({"--port", "COM1", "settings", "import", "s.json", "--yes"}), 0) << console.err;
    ASSERT_FALSE(Writes().empty());
    EXPECT_EQ(Writes()[0], "08 80 42 43 44 45 46 47 00");
    EXPECT_EQ(cleaner.flash.esn,
              "\x80"
              "BCDEFG");
}

TEST_F(CliTest, SetOfTheValueHeldWritesNothing) {
    ASSERT_EQ(Run({"settings", "set", "hs_limit=85", "esn=QV10042", "--yes"}), 0) << console.err;
    EXPECT_EQ(console.out, "no setting changes\n");
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CliTest, ImportAsksOnATerminalAndOnlyYesWrites) {
    ASSERT_EQ(Run({"settings", "export", "s.json"}), 0);
    // Gives the import a change to write, so that it has something to ask about. The commands
    // received during the export are then cleared, so the next check sees the import alone.
    cleaner.settings.hsLimit = cleaner.flash.hsLimit = 90;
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

// A link lost during the write-back: the message names what went out and what the cleaner
// holds; its flash keeps the old values.
TEST_F(CliTest, LinkLostDuringTheWriteBackIsReported) {
    const std::string unsaved =
        "; not saved to flash; run the command again, or reboot the cleaner to drop them\n";
    // The codes follow the write-back order: the first frame, one in the middle, and the save.
    // With temp_cal fifth, four settings are named as sent. The frame being sent when the link
    // fails is reported as uncertain, not as lost.
    const struct {
        sim::Code lostAt;
        std::string message;
    } cases[] = {
        {sim::Code::kSetEsn,
         "no setting went out; esn may not have been written; the cleaner holds what went out "
         "unsaved in its working memory" +
             unsaved},
        {sim::Code::kSetTempCal,
         "went out: esn, model, empty_freq, power_cal; temp_cal may not have been written; the "
         "cleaner holds what went out unsaved in its working memory" +
             unsaved},
        {sim::Code::kSaveToFlash,
         "all nine settings went out, the flash save may not have been written; the cleaner "
         "may hold them unsaved in its working memory" +
             unsaved},
    };
    for (const auto& c : cases) {
        cleaner = sim::Cleaner{};
        cleaner.InjectFaultFor(sim::Fault::kPartialWrite, c.lostAt, 1);
        EXPECT_EQ(Run({"--port", "COM1", "settings", "set", "hs_limit=90", "--yes"}), 1);
        EXPECT_EQ(console.err, "quivelta: write settings: link lost; " + c.message);
        // Flash changes only by the save command, so it keeps 85 even when all nine settings went
        // out.
        EXPECT_EQ(cleaner.flash.hsLimit, 85);
    }
}

// Ctrl-C at the question cancels; during the write-back it waits until the nine settings and
// the flash save are out.
TEST_F(CliTest, CtrlCCancelsAtTheQuestionAndWaitsForTheWriteBack) {
    console.stdinTerminal = true;
    // The condition holds once the question is on standard error, so the key press arrives while
    // the answer is awaited. The terminal set above is needed for the question to be asked at all.
    console.pressCtrlC = [&] { return console.err.find("[y/N] ") != std::string::npos; };
    EXPECT_EQ(Run({"settings", "set", "hs_limit=90"}), 130);
    EXPECT_EQ(console.err.substr(console.err.find("[y/N] ")),
              "[y/N] \nquivelta: interrupted at the question: nothing was written\n");
    EXPECT_TRUE(Writes().empty());

    // Pressed once the first setting frame is out.
    console.interrupted = false;
    console.pressCtrlC = [&] {
        // 0x08 is the ESN frame, the first of the write-back. The first run wrote nothing, so an
        // entry with this code can come only from the second.
        return std::any_of(cleaner.received.begin(), cleaner.received.end(),
                           [](const sim::ReceivedCommand& c) { return c.code == 0x08; });
    };
    // The status is 130, that is 128 plus SIGINT's 2, although the write-back completed. A script
    // must read the message to tell this from a cancelled run.
    EXPECT_EQ(Run({"--port", "COM1", "settings", "set", "hs_limit=90", "--yes"}), 130);
    EXPECT_EQ(console.err,
              "quivelta: interrupted: the nine settings were written and saved to flash; not "
              "read back\n");
    EXPECT_FALSE(console.held);
    // Ten frames, the nine settings and the save, show that the interruption cut nothing short.
    EXPECT_EQ(Writes().size(), kDefaultWriteBack.size());
    EXPECT_EQ(cleaner.flash.hsLimit, 90);
}

}  // namespace
