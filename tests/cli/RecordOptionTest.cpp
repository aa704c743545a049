// --record FILE: the run's activity record, written to a new file only.
#include "CliFixture.h"

namespace {

TEST_F(CliTest, RecordHoldsTheRunsConnectionAndTraceLines) {
    ASSERT_EQ(Run({"--verbose", "--record", "/tmp/run.txt", "info"}), 0) << console.err;
    const std::string record = files.Contents(L"/tmp/run.txt");
    EXPECT_TRUE(record.starts_with("quivelta " QUIVELTA_VERSION " on ")) << record;
    EXPECT_NE(record.find(", link USB (open)\r\n"), std::string::npos) << record;
    // Every line of the log the run showed on standard error is in the record after its time.
    EXPECT_NE(record.find("2026-12-15 12:00:00.000 Attempting to create HID interface\r\n"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("2026-12-15 12:00:00.000 fe01? "), std::string::npos) << record;
}

TEST_F(CliTest, RecordNeverReplacesAFile) {
    PutFile(L"/tmp/run.txt", "mine");
    EXPECT_EQ(Run({"--record", "/tmp/run.txt", "info"}), 3);
    EXPECT_EQ(files.Contents(L"/tmp/run.txt"), "mine");
    EXPECT_NE(console.err.find("--record /tmp/run.txt: the file exists; it is not replaced"), std::string::npos);
    EXPECT_TRUE(cleaner.received.empty());  // refused before the link was opened
}

// The names of --record and --svg are checked, and their files made, before the link opens.
TEST_F(CliTest, OutputNamesCheckedBeforeTheLinkOpens) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--record", "", "info"}, 2, "quivelta: --record: an empty name names no file\n"},
        {{"live", "--svg", ""}, 2, "quivelta: --svg: an empty name names no file\n"},
        {{"--record", "/none/run.txt", "settings", "set", "model=7", "--yes"},
         3,
         "quivelta: --record /none/run.txt: cannot be written (no such folder, or no right to "
         "write in it); nothing was done\n"},
        {{"live", "--count", "3", "--svg", "/none/c.svg"},
         3,
         "quivelta: --svg /none/c.svg: cannot be written (no such folder, or no right to write "
         "in it); nothing was done\n"},
    };
    for (const auto& c : cases) {
        files.takenNames = 1000;  // no file can be made in the folder
        EXPECT_EQ(Run(c.arguments), c.status) << c.message;
        EXPECT_EQ(console.err, c.message);
    }
    EXPECT_TRUE(cleaner.received.empty());
}

// A file that appears at the name during the run is kept, and the message says it exists.
TEST_F(CliTest, OutputFileThatAppearsDuringTheRunIsKept) {
    const struct {
        std::vector<std::string> arguments;
        std::wstring path;
        std::string message;
    } cases[] = {
        {{"--record", "/tmp/run.txt", "info"},
         L"/tmp/run.txt",
         "quivelta: --record /tmp/run.txt: the file exists (it appeared during the run); it is "
         "not replaced\n"},
        {{"live", "--count", "2", "--svg", "/tmp/c.svg"},
         L"/tmp/c.svg",
         "quivelta: --svg /tmp/c.svg: the file exists (it appeared during the run); it is not "
         "replaced\n"},
    };
    for (const auto& c : cases) {
        files.files.clear();
        console.onOut = [&](const std::string&) { PutFile(c.path, "precious"); };
        EXPECT_EQ(Run(c.arguments), 3) << c.message;
        EXPECT_EQ(console.err, c.message);
        EXPECT_EQ(files.files.size(), 1u);  // and no staging file left
        EXPECT_EQ(files.Contents(c.path), "precious");
    }
}

// A record that cannot be written once the cleaner was changed: said plainly, with a status of
// its own, so a script does not take the change for undone; a run that changed nothing is 3.
TEST_F(CliTest, RecordLostAfterTheRun) {
    files.spaceLeft = 0;  // a full disk: the staging file is made, its bytes are not written
    EXPECT_EQ(Run({"--record", "/tmp/run.txt", "settings", "set", "model=7", "--yes"}), 4);
    EXPECT_EQ(console.err,
              "quivelta: settings written and saved; the record could not be written: --record "
              "/tmp/run.txt: writing it failed\n");
    EXPECT_EQ(cleaner.flash.model, 7);
    EXPECT_EQ(Run({"--record", "/tmp/run.txt", "info"}), 3);
    EXPECT_EQ(console.err, "quivelta: --record /tmp/run.txt: writing it failed\n");
    EXPECT_TRUE(files.files.empty());
}

}  // namespace
