#include <gtest/gtest.h>

#include <string>

#include "CycleLogFixture.h"

namespace {

using platform::SaveDialogOutcome;

constexpr const wchar_t* kOpenFailed = L"Failed to open file, log was not saved";
constexpr const wchar_t* kWriteFailed = L"Failed to write the log file, log was not saved";

class SaveLogTest : public CycleLogTest {
  protected:
    void SetUp() override {
        SetRecords({"one", "two"});
        Connect();
    }
    std::string NewLog() const { return std::string(kHeader) + "one" + "two"; }
    void PutOldLog() { files.files[kPath] = {'o', 'l', 'd'}; }
    // The paths of the files there are besides the target: no staging file stays behind.
    std::vector<std::wstring> OtherFiles() const {
        std::vector<std::wstring> others;
        for (const auto& [path, bytes] : files.files) {
            if (path != kPath) others.push_back(path);
        }
        return others;
    }
    bool LogSays(const std::wstring& text) const {
        return dlg->m_strLog.find(text) != std::wstring::npos &&
               host.Control(ids::kLogBox).text.find(text) != std::wstring::npos;
    }
};

TEST_F(SaveLogTest, OffersThePatternFirstAndThenThePathLastUsed) {
    SaveLogTo();
    SaveLogTo(L"/tmp/second.txt");

    ASSERT_EQ(host.saveRequests.size(), 2u);
    EXPECT_EQ(host.saveRequests[0].defaultExtension, L"txt");
    EXPECT_EQ(host.saveRequests[0].initialName, L"*.txt");
    EXPECT_EQ(host.saveRequests[0].filter, L"Text (*.txt)|*.txt||");
    EXPECT_EQ(host.saveRequests[1].initialName, kPath);
    EXPECT_EQ(dlg->m_strLogFile, L"/tmp/second.txt");
    EXPECT_EQ(files.Contents(kPath), NewLog());
    EXPECT_EQ(files.Contents(L"/tmp/second.txt"), NewLog());
    EXPECT_EQ(files.files.size(), 2u);  // no temporary file left
}

struct DialogCase {
    SaveDialogOutcome outcome;
    const wchar_t* logFileAfter;
};

class SaveLogDialog : public SaveLogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(SaveLogDialog, WithoutAChosenFileNothingIsFetched) {
    host.saveOutcome = GetParam().outcome;
    host.Click(ids::kSaveLog);

    EXPECT_EQ(dlg->m_strLogFile, GetParam().logFileAfter);
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_TRUE(files.files.empty());
    EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SaveLogDialog,
    ::testing::Values(DialogCase{SaveDialogOutcome::kCancelled, L"*.txt"},
                      DialogCase{SaveDialogOutcome::kFailed, L"*.txt"},
                      // An unusable initial name is dropped, so the next dialog opens.
                      DialogCase{SaveDialogOutcome::kInvalidFileName, L""}));

struct OverwriteCase {
    int answer;
    bool replaced;
};

class SaveLogOverwrite : public SaveLogTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(SaveLogOverwrite, AsksBeforeReplacingAnExistingFile) {
    PutOldLog();
    host.boxAnswers.push_back(GetParam().answer);

    SaveLogTo();

    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].text, L"This file already exists, are you sure you want to overwrite?");
    EXPECT_EQ(host.boxes[0].type, platform::mb::kIconQuestion | platform::mb::kYesNo);
    if (GetParam().replaced) {
        EXPECT_EQ(files.Contents(kPath), NewLog());
        EXPECT_EQ(dlg->m_strLogFile, kPath);
    } else {
        EXPECT_EQ(files.Contents(kPath), "old");
        EXPECT_EQ(dlg->m_strLogFile, L"*.txt");
        EXPECT_TRUE(cleaner.received.empty());
    }
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveLogOverwrite,
                         ::testing::Values(OverwriteCase{platform::kIdYes, true},
                                           OverwriteCase{platform::kIdNo, false}));

// A download that does not start leaves the target as it was: the old log, or no file at all.
class SaveLogNotStarted : public SaveLogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveLogNotStarted, KeepsTheOldFile) {
    const bool oldLog = GetParam();
    if (oldLog) PutOldLog();
    cleaner.recordLength = 499;

    SaveLogTo();  // answered Yes when asked

    EXPECT_EQ(files.Exists(kPath), oldLog);
    if (oldLog) {
        EXPECT_EQ(files.Contents(kPath), "old");
    }
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
    EXPECT_EQ(dlg->m_strLogFile, kPath);
    EXPECT_TRUE(ChunkRequests().empty());
    EXPECT_EQ(dlg->LogDownloadOutcome(), cyclelog::DownloadOutcome::kNotStarted);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveLogNotStarted, ::testing::Bool());

// A full disk: the download stops at the failing write, the operator is told, and the old
// log is not replaced by a broken one.
class SaveLogWriteFailure : public SaveLogTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SaveLogWriteFailure, StopsAndKeepsTheOldFile) {
    PutOldLog();
    files.spaceLeft = GetParam();

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), 2u);  // the overwrite question, then the failure
    EXPECT_EQ(host.boxes[1].text, kWriteFailed);
    EXPECT_EQ(host.boxes[1].type, platform::mb::kIconInformation);
    EXPECT_EQ(files.Contents(kPath), "old");
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
    // Nothing is fetched after the record whose text could not be written.
    for (const ChunkRequest& request : ChunkRequests()) EXPECT_EQ(request.record, 0);
    EXPECT_EQ(dlg->LogDownloadOutcome(), cyclelog::DownloadOutcome::kWriteFailed);
    ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(SpaceLeft, SaveLogWriteFailure,
                         ::testing::Values(std::size_t{0},     // the header does not fit
                                           std::size_t{26}));  // record 0 does not fit

TEST_F(SaveLogTest, AFailedFlushIsAFailedWrite) {
    PutOldLog();
    files.flushFails = true;

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, kWriteFailed);
    EXPECT_EQ(dlg->LogDownloadOutcome(), cyclelog::DownloadOutcome::kWriteFailed);
    EXPECT_EQ(files.Contents(kPath), "old");
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
    ExpectWindowRestored();
}

TEST_F(SaveLogTest, AFileThatCannotBeCreatedIsReported) {
    PutOldLog();
    files.takenNames = 1000;  // no staging file can be had

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, kOpenFailed);
    EXPECT_EQ(host.boxes[1].type, platform::mb::kIconInformation);
    EXPECT_EQ(files.Contents(kPath), "old");
    EXPECT_EQ(dlg->m_strLogFile, kPath);
    EXPECT_TRUE(cleaner.received.empty());
}

// A target the log could not replace fails as a failed create does, before anything is
// fetched: held by another program (which also hides it from the overwrite question), or
// read-only (the question comes first).
struct UnreplaceableCase {
    const char* name;
    bool held;
};

class SaveLogUnreplaceable : public SaveLogTest,
                             public ::testing::WithParamInterface<UnreplaceableCase> {};

TEST_P(SaveLogUnreplaceable, FailsBeforeTheDownload) {
    PutOldLog();
    (GetParam().held ? files.locked : files.readOnly).insert(kPath);

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), GetParam().held ? 1u : 2u);
    EXPECT_EQ(host.boxes.back().text, kOpenFailed);
    EXPECT_EQ(host.boxes.back().type, platform::mb::kIconInformation);
    EXPECT_EQ(files.Contents(kPath), "old");
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
    EXPECT_TRUE(cleaner.received.empty());
    EXPECT_EQ(dlg->m_strLogFile, kPath);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveLogUnreplaceable,
                         ::testing::Values(UnreplaceableCase{"Held", true},
                                           UnreplaceableCase{"ReadOnly", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SaveLogTest, ATargetTakenDuringTheDownloadIsNotReplaced) {
    PutOldLog();
    // Another program takes the file while record 1 is fetched.
    int pumps = 0;
    host.onPump = [&] {
        if (++pumps == 2) files.locked.insert(kPath);
    };

    SaveLogTo();

    ASSERT_EQ(host.boxes.size(), 2u);  // the overwrite question, then the failure
    EXPECT_EQ(host.boxes[1].text, kOpenFailed);
    EXPECT_EQ(ChunkRequests().size(), 2u) << "the download ran";
    EXPECT_EQ(files.Contents(kPath), "old");
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{});
    ExpectWindowRestored();
}

// The staging file never takes a name that is already there: a file of the user's own beside
// the target, or a name that turns out to be taken, is left alone.
TEST_F(SaveLogTest, StagesUnderANameOfItsOwn) {
    const std::wstring mine = std::wstring(kPath) + L".part";
    files.files[mine] = {'m', 'i', 'n', 'e'};
    files.takenNames = 3;

    SaveLogTo();

    EXPECT_EQ(files.Contents(kPath), NewLog());
    EXPECT_EQ(files.Contents(mine), "mine");
    std::vector<std::wstring> taken = OtherFiles();
    std::erase(taken, mine);
    ASSERT_EQ(taken.size(), 3u);
    for (const std::wstring& path : taken) {
        EXPECT_EQ(files.Contents(path), "taken");
        EXPECT_TRUE(path.starts_with(std::wstring(kPath) + L".")) << "in the target's folder";
    }
    EXPECT_EQ(files.removed, std::vector<std::wstring>{});
}

struct ViewCase {
    bool service;
    std::uint16_t recordLength;
};

class ViewLog : public CycleLogTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewLog, GrowsOnlyTheCompactWindow) {
    cleaner.recordLength = GetParam().recordLength;
    SetRecords({"one"});
    Connect(GetParam().service ? kServiceArgs : L"");
    const int heightBefore = host.clientHeight;

    host.Click(ids::kViewLog);

    EXPECT_EQ(host.clientHeight,
              GetParam().service ? heightBefore : testhost::TestWindowHost::DluToPixelsY(231));
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(ChunkRequests().size(), GetParam().recordLength >= 500 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ViewLog,
                         ::testing::Values(ViewCase{false, 500},
                                           // The log view shows even when nothing is fetched.
                                           ViewCase{false, 499}, ViewCase{true, 500}));

}  // namespace

// An incomplete log (given up after failed tries, or aborted) is saved where no file was, and
// never replaces an earlier log.
struct IncompleteCase {
    const char* name;
    bool aborted;  // else every chunk request goes unanswered
    bool oldLog;
};

class SaveLogIncomplete : public SaveLogTest,
                          public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(SaveLogIncomplete, NeverReplacesAnEarlierLog) {
    const IncompleteCase& c = GetParam();
    if (c.oldLog) PutOldLog();
    int pumps = 0;
    if (c.aborted) {
        // Abort, answered Yes, at the pump point of record 1.
        host.onPump = [&] {
            if (++pumps == 2) host.Click(ids::kAbort);
        };
    } else {
        cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetLogChunk);
    }

    SaveLogTo();

    const std::string received = std::string(kHeader) + (c.aborted ? "one" : "");
    EXPECT_EQ(files.Contents(kPath), c.oldLog ? "old" : received) << c.name;
    // Where the earlier log is kept, the activity log says so; no box tells it.
    EXPECT_EQ(LogSays(L"Log incomplete, the earlier file was kept: /home/operator/cycles.txt\r\n"),
              c.oldLog)
        << c.name;
    // No box but the overwrite question and the download's own (the abort question, or the
    // corrupted transmission).
    EXPECT_EQ(host.boxes.size(), c.oldLog ? 2u : 1u) << c.name;
    EXPECT_EQ(OtherFiles(), std::vector<std::wstring>{}) << c.name;
    ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(Endings, SaveLogIncomplete,
                         ::testing::Values(IncompleteCase{"AbortedNewFile", true, false},
                                           IncompleteCase{"AbortedEarlierLog", true, true},
                                           IncompleteCase{"FailedNewFile", false, false},
                                           IncompleteCase{"FailedEarlierLog", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });
