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

TEST_F(CliTest, ARecordThatCannotBeWrittenFailsADoneRun) {
    files.uncreatable.insert(L"/tmp/run.txt");
    files.takenNames = 100;  // no staging file can be made either
    EXPECT_EQ(Run({"--record", "/tmp/run.txt", "info"}), 3);
    EXPECT_NE(console.err.find("the activity record could not be written"), std::string::npos);
}

}  // namespace
