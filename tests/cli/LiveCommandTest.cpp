// Live values as a table or CSV, the display, and the text forms behind them.
#include <sstream>

#include "CliFixture.h"
#include "Table.h"

namespace {

// Runs the command line against a simulated cleaner and compares the captured console text
// exactly; the CSV and time helpers are also called directly. The live tests steer a run from
// inside it: console.onOut fires on output, first for the header and then for a row, so counting
// its calls tells which round is over and when a fault is to start. Runs without --count end by
// Ctrl-C or a lost cleaner.
TEST(CsvTest, FieldsQuotedAsRfc4180Asks) {
    // A comma, quote or line break puts the field in quotes, and inner quotes are doubled. An
    // empty field stays empty instead of becoming a quoted empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"40150", "40150"},
        {"48.2,52.7", "\"48.2,52.7\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto& [field, quoted] : cases) EXPECT_EQ(cli::CsvField(field), quoted);
    EXPECT_EQ(cli::CsvLine({"a", "b,c"}), "a,\"b,c\"\n");
    // The fourth value, 1, does not show in the text: 2026, 1, 5 give the date and 7, 8, 9 the
    // time, padded to two digits.
    EXPECT_EQ(cli::IsoLocalTime(platform::LocalTime{2026, 1, 5, 1, 7, 8, 9}),
              "2026-01-05T07:08:09");
    EXPECT_EQ(cli::IsoLocalTime(std::nullopt), "");
}

TEST_F(CliTest, LiveCsvHasAHeaderAndOneRowPerRound) {
    cleaner.live.phase = "say \"12\"";
    ASSERT_EQ(Run({"live", "--count", "3", "--csv"}), 0) << console.err;
    // The literals break before "C" because it is a hex digit and would otherwise be read as part
    // of the \xB0 escape.
    const std::string row =
        "2026-12-15T12:00:00,42.0\xC2\xB0"
        "C,31.5\xC2\xB0"
        "C,\"48.2,52.7\",\"say \"\"12\"\"\","
        "\"0.82,1.31\",40150\n";
    EXPECT_EQ(console.out,
              "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency\n" + row + row + row);
}

TEST_F(CliTest, LiveValueNotAnsweredInARoundStaysEmpty) {
    // The phase goes unanswered in the second round: its box still holds the first round's text.
    int outputs = 0;
    console.onOut = [&](const std::string&) {
        // Output 1 is the header and output 2 the first row, so the fault hits the second round.
        if (++outputs == 2) cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetPhase, 1);
    };
    ASSERT_EQ(Run({"--port", "COM1", "live", "--count", "3", "--csv"}), 0) << console.err;
    std::vector<std::string> rows;
    std::istringstream lines(console.out);
    // Drops the 19 characters of the timestamp. The header is cut as well, but only counted.
    for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(19));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1],
              ",42.0\xC2\xB0"
              "C,31.5\xC2\xB0"
              "C,\"48.2,52.7\",12.5,\"0.82,1.31\",40150");
    EXPECT_EQ(rows[2],
              ",42.0\xC2\xB0"
              "C,31.5\xC2\xB0"
              "C,\"48.2,52.7\",,\"0.82,1.31\",40150");
    EXPECT_EQ(rows[3], rows[1]);
}

TEST_F(CliTest, LiveTableAligned) {
    ASSERT_EQ(Run({"live", "--count", "1"}), 0) << console.err;
    // Padding counts characters, not bytes: 42.0°C is 6 characters in 7 bytes and gets 8 spaces to
    // fill its 14-wide column.
    EXPECT_EQ(console.out,
              "time                 tank_temp     pcb_temp      prereg_volts  phase         "
              "current       frequency\n"
              "2026-12-15T12:00:00  42.0\xC2\xB0"
              "C        31.5\xC2\xB0"
              "C        48.2,52.7 "
              "    12.5          0.82,1.31     40150\n");
}

TEST_F(CliTest, CtrlCEndsLiveAfterAWholeRowWithStatusZero) {
    int rows = 0;
    console.onOut = [&](const std::string&) { ++rows; };
    console.pressCtrlC = [&] { return rows >= 3; };  // header and two rows
    EXPECT_EQ(Run({"live", "--csv"}), 0) << console.err;
    EXPECT_EQ(std::count(console.out.begin(), console.out.end(), '\n'), 3);
    EXPECT_EQ(console.out.back(), '\n');
}

TEST_F(CliTest, LiveIntervalSpacesTheRows) {
    ASSERT_EQ(Run({"live", "--count", "2", "--csv", "--interval", "5000"}), 0);
    const std::uint64_t start = clock.Now();
    ASSERT_EQ(Run({"live", "--count", "2", "--csv"}), 0);
    // The run at the default interval is the baseline: the single 5000 ms gap between two rows
    // must add over 4000 ms to it.
    const std::uint64_t quick = clock.Now() - start;
    const std::uint64_t start2 = clock.Now();
    ASSERT_EQ(Run({"live", "--count", "2", "--csv", "--interval", "5000"}), 0);
    EXPECT_GT(clock.Now() - start2, quick + 4000);
}

TEST_F(CliTest, CleanerGoneDuringLiveNamesTheStep) {
    int rows = 0;
    console.onOut = [&](const std::string&) {
        // Starts after the first row, so connecting and one round have succeeded and the error
        // names the live read.
        if (++rows == 2) cleaner.InjectFault(sim::Fault::kNoReply, -1);
    };
    EXPECT_EQ(Run({"--port", "COM1", "live", "--csv"}), 1);
    EXPECT_EQ(console.err, "quivelta: read live values: Timeout ... 11\n");
}

TEST_F(CliTest, DisplayPrintsTheTwoLines) {
    ASSERT_EQ(Run({"display"}), 0) << console.err;
    EXPECT_EQ(console.out,
              "Ready\nTank 42.0\xC2\xB0"
              "C\n");
}

}  // namespace
