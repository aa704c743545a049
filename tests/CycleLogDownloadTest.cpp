/*
 * Runs complete cycle log downloads through the dialog against the simulated cleaner and checks
 * the saved file, the chunk requests, the activity log and the window state. A test loads the
 * records, connects, and starts the download through SaveLogTo, a button click or the handler
 * itself. The download calls host.onPump before it fetches a record, and tests use that hook to
 * look at the window, inject faults or press Abort in the middle of a run. Faults are injected
 * after connecting, so that they hit the download and not the first read-out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CycleLogFixture.h"

namespace {

// A record as the cleaner holds it and the chunks (offset, length) that fetch it with 64-byte
// chunks, the data capacity of a 65-byte reply frame.
struct RecordShape {
    const char* what;
    std::string text;
    std::vector<std::pair<int, int>> chunks;
};

// The requests for a record that fills its 500-byte slot: seven of 64 bytes at offsets 0 to 384,
// then one at 448 cut to the 52 bytes left, so nothing is read past the slot.
std::vector<std::pair<int, int>> FullSlotChunks() {
    std::vector<std::pair<int, int>> chunks;
    for (int offset = 0; offset < 448; offset += 64) chunks.emplace_back(offset, 64);
    chunks.emplace_back(448, 52);
    return chunks;
}

// A zero byte ends a record, and the chunk holding it is the last one requested. Text of 64 bytes
// leaves no zero in its first chunk, so a second is needed; 100 bytes end 36 bytes into the
// second. With 500 there is no zero at all and the slot size ends the record. The degree text is
// split after \xB0 because the C is a hex digit and would join the escape.
const std::vector<RecordShape> kShapes = {
    {"empty: the first chunk starts with zero", "", {{0, 64}}},
    {"zero inside the first chunk",
     "Cycle 1  42\xB0"
     "C  10 min\r\n",
     {{0, 64}}},
    {"exactly one chunk: the next one starts with zero", std::string(64, 'a'), {{0, 64}, {64, 64}}},
    {"zero inside a later chunk", std::string(100, 'b'), {{0, 64}, {64, 64}}},
    {"text fills the slot", std::string(500, 'c'), FullSlotChunks()},
};

TEST_F(CycleLogTest, SavesEveryRecordAsReceivedChunkByChunk) {
    std::vector<std::string> texts;
    for (const RecordShape& shape : kShapes) texts.push_back(shape.text);
    SetRecords(texts);
    Connect();
    int pumps = 0;
    host.onPump = [&] {
        // Until it is incremented below, pumps equals the index of the record about to be fetched,
        // so the first call must show 0.
        EXPECT_EQ(Text(ids::kDisplay), L"Fetching  " + std::to_wstring(pumps));
        // No record is requested before its pump point.
        for (const ChunkRequest& request : ChunkRequests()) EXPECT_LT(request.record, pumps);
        ExpectWindowPrepared();
        ++pumps;
    };

    SaveLogTo();

    EXPECT_EQ(pumps, static_cast<int>(kShapes.size()));
    std::string expected = kHeader;
    std::vector<ChunkRequest> expectedRequests;
    for (std::size_t r = 0; r < kShapes.size(); ++r) {
        expected += kShapes[r].text;
        for (auto [offset, length] : kShapes[r].chunks) {
            expectedRequests.push_back({static_cast<int>(r), offset, length});
        }
    }
    EXPECT_EQ(files.Contents(kPath), expected);
    // The comparison includes the order, so a repeated, skipped or oversized request fails even
    // when the file comes out right.
    EXPECT_EQ(ChunkRequests(), expectedRequests);
    // The same text, converted, in the activity log and the log box.
    EXPECT_EQ(dlg->m_strLog, Wide(expected));
    // The single byte 0xB0 from the record must become the character U+00B0 in the wide log.
    EXPECT_NE(dlg->m_strLog.find(L"42\u00B0C"), std::wstring::npos);
    EXPECT_EQ(Text(ids::kLogBox), dlg->m_strLog);
    EXPECT_TRUE(host.boxes.empty());
    ExpectWindowRestored();
}

TEST_F(CycleLogTest, ZeroRecordsWriteTheHeaderAlone) {
    SetRecords({});
    Connect();
    host.savePath = kPath;
    dlg->OnBnClickedSaveLog();  // the button stays disabled without records
    // Nothing beyond the header is fetched.
    EXPECT_EQ(files.Contents(kPath), kHeader);
    EXPECT_TRUE(ChunkRequests().empty());
    EXPECT_EQ(dlg->m_strLog, Wide(kHeader));
    // Looks through the texts the display has had, not just the present one, since a brief
    // "Fetching" would be gone once the window is restored.
    for (const std::wstring& text : host.Control(ids::kDisplay).textHistory) {
        EXPECT_EQ(text.find(L"Fetching"), std::wstring::npos);
    }
    ExpectWindowRestored();
}

struct StartCase {
    const char* what;
    std::uint16_t recordLength;
    bool lengthAnswered;
    bool starts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase. Without it, a failing case would be printed as raw bytes instead of its label.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.what;
}

class CycleLogStart : public CycleLogTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CycleLogStart, NeedsARecordLengthOfAtLeast500) {
    const StartCase& c = GetParam();
    cleaner.recordLength = c.recordLength;
    SetRecords({"first", "second"});
    Connect();
    if (!c.lengthAnswered) {
        // The one lost reply falls on the length query made by the click below. The length itself
        // is a valid 500 in that case, so the missing answer alone must stop the download.
        cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetLogRecordLen, 1);
    }
    const std::wstring logBefore = dlg->m_strLog;
    // The due time is kept rather than the period, because stopping the timer and starting it
    // again with the same period would go unnoticed otherwise.
    const std::uint64_t timerDue = host.TimerDue(CQuiveltaUSBDlg::kPollTimerId);
    const std::size_t beepsBefore = host.messageBeeps.size();

    host.Click(ids::kViewLog);

    if (c.starts) {
        // Both texts are short enough to end in their first chunk, hence one request per record.
        EXPECT_EQ(ChunkRequests().size(), 2u);
        EXPECT_EQ(dlg->m_strLog, Wide(std::string(kHeader) + "first" + "second"));
        ExpectWindowRestored();
        return;
    }
    // A beep and nothing else: no request, no change to the log, the timer or the controls.
    EXPECT_EQ(host.messageBeeps.size(), beepsBefore + 1);
    EXPECT_EQ(host.messageBeeps.back(), platform::mb::kOk);
    EXPECT_TRUE(ChunkRequests().empty());
    EXPECT_EQ(dlg->m_strLog, logBefore);
    EXPECT_EQ(host.TimerDue(CQuiveltaUSBDlg::kPollTimerId), timerDue);
    EXPECT_FALSE(host.IsEnabled(ids::kAbort));
    EXPECT_TRUE(host.IsEnabled(ids::kSaveLog));
    EXPECT_EQ(host.waitCursorDepth, 0);
    EXPECT_FALSE(dlg->IsDownloading());
}

// 499 and 500 sit on either side of the limit. 0xFFFF would turn negative in a signed 16-bit
// variable and be refused, so it also guards the type used in the comparison.
INSTANTIATE_TEST_SUITE_P(RecordLengths, CycleLogStart,
                         ::testing::Values(StartCase{"499 stops", 499, true, false},
                                           StartCase{"500 goes on", 500, true, true},
                                           StartCase{"a large length goes on", 0xFFFF, true, true},
                                           StartCase{"no answer stops", 500, false, false}));

// Failed tries per record, each record one chunk long.
struct RetryCase {
    const char* what;
    // Indexed by record: entry 1 is the number of replies to be lost while record 1 is fetched.
    std::vector<int> failures;
    bool completes;
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.what;
}

class CycleLogRetry : public CycleLogTest, public ::testing::WithParamInterface<RetryCase> {};

// A failed try is asked again for the same chunk. The fortieth failure in a row ends the download
// as corrupted, keeping the records already complete.
TEST_P(CycleLogRetry, GivesUpAfterFortyFailedTriesOfOneChunk) {
    const RetryCase& c = GetParam();
    SetRecords({"rec 0", "rec 1", "rec 2"});
    Connect();
    std::size_t pump = 0;
    host.onPump = [&] {
        // With at(), a pump beyond the listed records throws and fails the test instead of reading
        // past the vector.
        const int failures = c.failures.at(pump++);
        if (failures > 0) {
            // Set just before the record is requested, so the lost replies belong to this record's
            // chunk and the try after them succeeds if the download gets that far.
            cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetLogChunk, failures);
        }
    };
    const std::uint64_t start = clock.Now();

    SaveLogTo();

    int total = 0;
    for (int failures : c.failures) total += failures;
    // Every failed try is paced: two pauses of 50 ms around an 800 Hz beep of 10 ms.
    const std::vector<std::pair<unsigned, unsigned>> pacedBeeps(total, {800u, 10u});
    EXPECT_EQ(host.beeps, pacedBeeps);
    // 50 + 10 + 50 ms make 110 ms per failed try, so 40 failures take at least 4400 ms. This is a
    // lower bound because other steps may advance the clock too.
    EXPECT_GE(clock.Now() - start, 110u * static_cast<unsigned>(total));
    EXPECT_EQ(dlg->LogDownloadOutcome(), c.completes ? cyclelog::DownloadOutcome::kComplete
                                                     : cyclelog::DownloadOutcome::kCorrupted);
    if (c.completes) {
        EXPECT_EQ(files.Contents(kPath), std::string(kHeader) + "rec 0" + "rec 1" + "rec 2");
        EXPECT_TRUE(host.boxes.empty());
    } else {
        // Record 1's chunk was tried 40 times; record 2 was never asked for.
        EXPECT_EQ(ChunkRequests().size(), 41u);
        EXPECT_EQ(ChunkRequests().back().record, 1);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text,
                  L"Sorry, transmission was corrupted and log was not completely retrieved. "
                  L"Please try again");
        EXPECT_EQ(host.boxes[0].type, platform::mb::kIconInformation);
        // What came is kept.
        EXPECT_EQ(files.Contents(kPath), std::string(kHeader) + "rec 0");
        EXPECT_EQ(dlg->m_strLog, Wide(std::string(kHeader) + "rec 0"));
    }
    ExpectWindowRestored();
}

// 39 is the highest number of failures a chunk can recover from. The second case has 78 in total
// and still completes, which would fail if the count ran on from one record to the next.
INSTANTIATE_TEST_SUITE_P(
    Failures, CycleLogRetry,
    ::testing::Values(RetryCase{"39 failures, then success", {0, 39, 0}, true},
                      RetryCase{"tries count again for every chunk", {0, 39, 39}, true},
                      RetryCase{"the 40th failure ends the download", {0, 40, 0}, false}));

struct AbortCase {
    int answer;
    int recordsKept;
};

class CycleLogAbort : public CycleLogTest, public ::testing::WithParamInterface<AbortCase> {};

// Abort is pressed while record 3 is announced but not yet requested. Yes must leave records 0 to
// 2 in the file and request nothing more; No must carry on to the end as if nothing had happened.
TEST_P(CycleLogAbort, TakesEffectBeforeTheRecordShowing) {
    SetRecords({"r0", "r1", "r2", "r3", "r4"});
    Connect();
    int pump = 0;
    host.onPump = [&] {
        // Acts on the fourth call alone, the one for record 3. The counter goes up on each call,
        // so the click is not repeated for record 4.
        if (pump++ != 3) return;
        ASSERT_EQ(Text(ids::kDisplay), L"Fetching  3");
        // The answer must be waiting before the click, as the confirmation box opens inside it.
        host.boxAnswers.push_back(GetParam().answer);
        host.Click(ids::kAbort);
    };

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, L"Download is not complete. Are you sure you want to abort?");
    EXPECT_EQ(host.boxes[0].type, platform::mb::kIconQuestion | platform::mb::kYesNo);
    std::string expected = kHeader;
    for (int r = 0; r < GetParam().recordsKept; ++r) expected += "r" + std::to_string(r);
    EXPECT_EQ(files.Contents(kPath), expected);
    ASSERT_FALSE(ChunkRequests().empty());
    // The last record requested is the last one kept: 2 after Yes, 4 after No.
    EXPECT_EQ(ChunkRequests().back().record, GetParam().recordsKept - 1);
    EXPECT_EQ(dlg->LogDownloadOutcome(), GetParam().answer == platform::kIdYes
                                             ? cyclelog::DownloadOutcome::kAborted
                                             : cyclelog::DownloadOutcome::kComplete);
    ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(Answers, CycleLogAbort,
                         ::testing::Values(AbortCase{platform::kIdYes, 3},
                                           AbortCase{platform::kIdNo, 5}));

// With monitoring on, the downloaded text still goes to the activity log, but the log box shows
// the frame trace and none of the header or records.
TEST_F(CycleLogTest, MonitorModeLeavesTheLogBoxToTheTrace) {
    SetRecords({"alpha", "beta"});
    Connect(kServiceArgs);
    host.Click(ids::kMonitor);  // an automatic check box: the click turns it on
    ASSERT_EQ(dlg->m_bMonitor, 1);

    host.Click(ids::kViewLog);

    EXPECT_EQ(dlg->m_strLog, Wide(std::string(kHeader) + "alpha" + "beta"));
    const std::wstring& box = Text(ids::kLogBox);
    EXPECT_EQ(box.find(L"Serial number"), std::wstring::npos);
    EXPECT_EQ(box.find(L"alpha"), std::wstring::npos);
    // Each chunk read adds the trace of a command-less query.
    std::size_t traces = 0;
    // Counts the occurrences by searching on from one place past the last match. Two records of
    // one chunk each must leave two traces.
    for (std::size_t at = box.find(L"0000? "); at != std::wstring::npos;
         at = box.find(L"0000? ", at + 1)) {
        ++traces;
    }
    EXPECT_EQ(traces, 2u);
    ExpectWindowRestored();
}

// The expected header is written out in full, so the padding of the serial number is checked
// character by character.
struct EsnCase {
    const char* esn;
    bool answered;
    std::string header;
};

class CycleLogEsn : public CycleLogTest, public ::testing::WithParamInterface<EsnCase> {};

TEST_P(CycleLogEsn, HeaderKeepsItsFormForAnyEsn) {
    cleaner.settings.esn = GetParam().esn;
    SetRecords({"x"});
    Connect();
    // Injected after Connect so that the download's own query for the number is the one left
    // unanswered. The number already read does not stand in for it: the header then carries seven
    // spaces.
    if (!GetParam().answered) cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetEsn, 1);

    SaveLogTo();

    EXPECT_EQ(files.Contents(kPath), GetParam().header + "x");
}

// The number takes up seven places whatever its length: "AB" is followed by five spaces, and the
// unanswered case has one separating space plus seven blanks.
INSTANTIATE_TEST_SUITE_P(
    Esns, CycleLogEsn,
    ::testing::Values(EsnCase{"QV10042", true, "Serial number QV10042\r\n\r\n"},
                      EsnCase{"AB", true, "Serial number AB     \r\n\r\n"},
                      EsnCase{"QV10042", false, "Serial number        \r\n\r\n"}));

// USB reply frames of every length carry chunks of that length less the report ID byte.
class CycleLogReportLength : public CycleLogTest,
                             public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(CycleLogReportLength, ChunksFitTheReplyFrame) {
    // The report ID takes one byte of the frame, so a 65-byte report leaves room for 64 bytes of
    // log data.
    const int capacity = GetParam() - 1;
    cleaner.usbInReportLength = GetParam();
    // A short frame would cut the ESN reply; with none the header is the same for every length.
    cleaner.settings.esn.clear();
    // One record fills the slot and ends at its limit; the other ends at a zero byte. Together
    // they cover both ways a record can finish at each frame length.
    SetRecords({std::string(500, 'z'), "short one"});
    Connect();

    SaveLogTo();

    EXPECT_EQ(files.Contents(kPath),
              "Serial number        \r\n\r\n" + std::string(500, 'z') + "short one");
    for (const ChunkRequest& request : ChunkRequests()) {
        if (request.record == 0) {
            // The last request shrinks to what is left of the slot: with a capacity of 24, twenty
            // chunks reach offset 480 and the next asks for 20 bytes.
            EXPECT_EQ(request.length, std::min(capacity, 500 - request.offset));
        } else {
            // The nine characters end far from the slot limit, so requests keep the full capacity
            // even where the text stops partway through a chunk.
            EXPECT_EQ(request.length, capacity);
        }
    }
    ExpectWindowRestored();
}

// Length 3 leaves two data bytes and needs 250 requests for the full slot. Length 26 leaves 25,
// which divides 500 evenly, so the slot ends exactly on a chunk boundary; 9, 25 and 65 leave a
// shorter last chunk.
INSTANTIATE_TEST_SUITE_P(Lengths, CycleLogReportLength,
                         ::testing::Values(std::uint16_t{3}, std::uint16_t{9}, std::uint16_t{25},
                                           std::uint16_t{26}, std::uint16_t{65}));

}  // namespace
