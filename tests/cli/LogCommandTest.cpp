// The cycle log: saved byte for byte, an earlier file kept, Ctrl-C as Abort, a lost link.
#include <functional>
#include <map>

#include "CliFixture.h"

namespace {

class LogCommandTest : public CliTest {
  protected:
    void SetUp() override {
        cleaner.settings.esn = "QV20077";
        cleaner.records.clear();
        for (const std::string& text : {std::string("Cycle 1 done\r\n"), std::string(500, 'F'),
                                        std::string("Temp 40\xB0") + "C\r\n"}) {
            std::vector<std::uint8_t> slot(text.begin(), text.end());
            slot.resize(cleaner.recordLength, 0);
            cleaner.records.push_back(slot);
        }
        expected = "Serial number QV20077\r\n\r\nCycle 1 done\r\n" + std::string(500, 'F') +
                   "Temp 40\xB0" + "C\r\n";
    }
    int ChunkRequests() const {
        int n = 0;
        for (const auto& command : cleaner.received) n += command.code == 0x0A ? 1 : 0;
        return n;
    }
    std::string expected;
};

TEST_F(LogCommandTest, SavedAndShownByteForByte) {
    ASSERT_EQ(Run({"log", "save", "cycles.txt"}), 0) << console.err;
    EXPECT_EQ(files.Contents(L"cycles.txt"), expected);
    EXPECT_EQ(console.out,
              "cycles.txt: 3 records, " + std::to_string(expected.size()) + " bytes\n");
    ASSERT_EQ(Run({"--port", "COM1", "log", "show"}), 0) << console.err;
    EXPECT_EQ(console.out, expected);
}

TEST_F(LogCommandTest, ExistingFileKeptWithoutForce) {
    PutFile(L"cycles.txt", "old log");
    EXPECT_EQ(Run({"log", "save", "cycles.txt"}), 3);
    EXPECT_EQ(console.err, "quivelta: cycles.txt exists and is kept: give --force to replace it\n");
    EXPECT_EQ(files.Contents(L"cycles.txt"), "old log");
    EXPECT_TRUE(cleaner.received.empty());
    ASSERT_EQ(Run({"log", "save", "cycles.txt", "--force"}), 0) << console.err;
    EXPECT_EQ(files.Contents(L"cycles.txt"), expected);
}

TEST_F(LogCommandTest, CtrlCAbortsAndKeepsTheEarlierFile) {
    PutFile(L"cycles.txt", "old log");
    // Pressed once the second record's chunks are being fetched.
    console.pressCtrlC = [this] { return ChunkRequests() >= 2; };
    EXPECT_EQ(Run({"log", "save", "cycles.txt", "--force"}), 130);
    EXPECT_EQ(console.err,
              "quivelta: log save: interrupted after 2 records; cycles.txt is kept as it was\n");
    EXPECT_EQ(files.Contents(L"cycles.txt"), "old log");
    EXPECT_EQ(files.files.size(), 1u) << "no staging file stays behind";
    // No request for the third record was sent.
    for (const auto& command : cleaner.received) {
        if (command.code == 0x0A) {
            EXPECT_NE(command.payload[0], 2);
        }
    }
}

// Where the requested name is: what a log save leaves there and beside it.
TEST_F(LogCommandTest, WhatTheTargetGets) {
    const struct {
        std::string name;
        std::function<void()> setUp;
        std::vector<std::string> arguments;
        int status;
        std::string err;
        std::map<std::wstring, std::string> after;  // every file afterwards
    } cases[] = {
        // A file that cannot be opened is there all the same.
        {"held",
         [this] {
             PutFile(L"cycles.txt", "old log");
             files.locked.insert(L"cycles.txt");
         },
         {"log", "save", "cycles.txt"},
         3,
         "quivelta: cycles.txt exists and is kept: give --force to replace it\n",
         {{L"cycles.txt", "old log"}}},
        // A file that appears during the download is not replaced.
        {"appearing",
         [this] {
             console.pressCtrlC = [this] {
                 if (ChunkRequests() >= 2) PutFile(L"cycles.txt", "theirs");
                 return false;
             };
         },
         {"log", "save", "cycles.txt"},
         3,
         "quivelta: cycles.txt appeared during the download and is kept: give --force to "
         "replace it; nothing was saved\n",
         {{L"cycles.txt", "theirs"}}},
        // A cut download with no earlier file is kept aside, never under the requested name.
        {"cut",
         [this] { console.pressCtrlC = [this] { return ChunkRequests() >= 2; }; },
         {"log", "save", "cycles.txt"},
         130,
         "quivelta: log save: interrupted after 2 records; what was received is in "
         "cycles.txt.incomplete\n",
         {{L"cycles.txt.incomplete",
           "Serial number QV20077\r\n\r\nCycle 1 done\r\n" + std::string(500, 'F')}}},
        {"empty name",
         [] {},
         {"log", "save", ""},
         2,
         "quivelta: FILE: an empty name names no file\n",
         {}},
    };
    for (const auto& c : cases) {
        files.files.clear();
        files.locked.clear();
        cleaner.received.clear();
        console.pressCtrlC = nullptr;
        console.interrupted = false;
        c.setUp();
        EXPECT_EQ(Run(c.arguments), c.status) << c.name;
        EXPECT_EQ(console.err, c.err) << c.name;
        std::map<std::wstring, std::string> after;
        for (const auto& [path, bytes] : files.files) after[path] = files.Contents(path);
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST_F(LogCommandTest, LostLinkKeepsTheEarlierFile) {
    PutFile(L"cycles.txt", "old log");
    cleaner.InjectFaultFor(sim::Fault::kDisappear, sim::Code::kGetLogChunk, 1);
    EXPECT_EQ(Run({"--port", "COM1", "log", "save", "cycles.txt", "--force"}), 1);
    EXPECT_EQ(console.err,
              "quivelta: log save, record 0: Sorry, transmission was corrupted and log was not "
              "completely retrieved. Please try again; cycles.txt is kept as it was\n");
    EXPECT_EQ(files.Contents(L"cycles.txt"), "old log");
}

TEST_F(LogCommandTest, UnwritableFileExitsThree) {
    files.takenNames = 1000;  // no staging file can be had: found before the link is opened
    EXPECT_EQ(Run({"log", "save", "cycles.txt"}), 3);
    EXPECT_EQ(console.err, "quivelta: cannot write cycles.txt; nothing was downloaded\n");
    EXPECT_TRUE(cleaner.received.empty());
    files.takenNames = 0;
    files.spaceLeft = 100;
    EXPECT_EQ(Run({"log", "save", "cycles.txt"}), 3);
    EXPECT_FALSE(files.Exists(L"cycles.txt"));
}

TEST_F(LogCommandTest, ProgressOnATerminalOnly) {
    ASSERT_EQ(Run({"log", "save", "a.txt"}), 0);
    EXPECT_EQ(console.err, "");
    console.stderrTerminal = true;
    ASSERT_EQ(Run({"log", "save", "b.txt"}), 0);
    EXPECT_NE(console.err.find("[####################] 3/3 records"), std::string::npos)
        << console.err;
    EXPECT_EQ(console.out.find('['), std::string::npos);
    // Shown on the terminal the log goes to, a bar would land in the middle of the log.
    console.stdoutTerminal = true;
    ASSERT_EQ(Run({"log", "show"}), 0);
    EXPECT_EQ(console.err, "");
    ASSERT_EQ(Run({"log", "save", "c.txt"}), 0);
    EXPECT_NE(console.err.find("3/3 records"), std::string::npos);
}

// Standard output that cannot be written ends every command with status 3, naming it.
TEST_F(LogCommandTest, UnwritableStandardOutputExitsThree) {
    console.outFails = true;
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"log", "show"}, {"info"}, {"--help"}}) {
        EXPECT_EQ(Run(command), 3) << command[0];
        EXPECT_EQ(console.err, "quivelta: cannot write to standard output\n") << command[0];
    }
}

}  // namespace
