// A long run of the window against the simulated cleaner in virtual time, with faults injected
// at random from a fixed seed: both layouts, both links, Monitor on and off, key presses,
// write-backs and log downloads. Faults come in windows: a stretch with faults, then a quiet
// stretch in which the link must be back within a few ticks. Throughout, at most one device
// handle is open, nothing of the HID search is left held, the log box stays bounded, and the heap
// in use does not grow from one quiet stretch to the next. The sanitizer build runs it under
// LeakSanitizer as well.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Fixture.h"
#include "commands/Catalogue.h"
#include "cyclelog/LogHeader.h"
#include "resources/DialogTemplate.h"

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUIVELTA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIVELTA_SOAK_ASAN 1
#endif
#endif
#if defined(QUIVELTA_SOAK_ASAN)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using sim::Fault;

constexpr std::array<Fault, 7> kFaults = {
    Fault::kNoReply, Fault::kShortReply,   Fault::kInconsistentReply, Fault::kDelayedReply,
    Fault::kGarbage, Fault::kPartialWrite, Fault::kDisappear};
constexpr std::array<const char*, 7> kFaultNames = {
    "no reply", "short reply",   "inconsistent reply", "delayed reply",
    "garbage",  "partial write", "disappear"};
// Faults that a download can meet without taking a wrong chunk for a right one: a late reply or
// a full report of noise would pass as a valid frame, since the protocol carries no check.
constexpr std::array<Fault, 5> kDownloadFaults = {Fault::kNoReply, Fault::kShortReply,
                                                  Fault::kInconsistentReply, Fault::kPartialWrite,
                                                  Fault::kDisappear};

// The run's shape.
constexpr int kTicks = 100000;
constexpr int kSegments = 4;  // compact USB, compact serial, service USB, service serial
constexpr int kWindow = 250;  // ticks of one fault window, the quiet stretch included
constexpr int kQuietTicks = 60;
constexpr int kFaultOneIn = 20;          // chance of a fault on a tick outside the quiet stretch
constexpr int kRecoveryBoundTicks = 20;  // the link is back this soon after the faults stop
constexpr int kDownloadAfterQuietTicks = 30;  // late replies of the faulty stretch are gone
constexpr int kRecords = 4;
// A log box holds at most its trim limit plus the line that went over it.
constexpr std::size_t kLogBoxBound = 6000;
// Heap in use may differ by what the texts of the moment hold, nothing more.
constexpr std::size_t kHeapSlackBytes = 64 * 1024;
constexpr std::size_t kRecordBudgetBytes = 8 * 1024;

// Heap bytes in use; nothing where the platform cannot tell, and the run says so.
std::optional<std::size_t> HeapInUse() {
#if defined(QUIVELTA_SOAK_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    return mallinfo2().uordblks;
#elif defined(_WIN32)
    // The C runtime's heap, block by block.
    _HEAPINFO entry{};
    std::size_t used = 0;
    int status = _HEAPOK;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) used += entry._size;
    }
    if (status != _HEAPEND) return std::nullopt;
    return used;
#else
    return std::nullopt;
#endif
}

template <typename Container>
void Release(Container& c) {
    Container().swap(c);
}

// Random choices from the run's fixed seed.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : m_rng(seed) {}
    bool OneIn(int n) { return Below(n) == 0; }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& choices) {
        return choices[static_cast<std::size_t>(Below(static_cast<int>(N)))];
    }

  private:
    std::mt19937 m_rng;
};

struct Figures {
    int ticks = 0;
    std::array<int, kFaults.size()> injected{};
    int faultWindows = 0;
    int maxRecoveryTicks = 0;
    int keyPresses = 0;
    int monitorToggles = 0;
    int writeBacks = 0;
    int downloads = 0;
    int completeDownloads = 0;
    int savedLogs = 0;
    std::size_t maxLogBox = 0;
    long long maxHeapGrowth = std::numeric_limits<long long>::min();
    bool heapMeasured = true;

    int Injected() const {
        int total = 0;
        for (int n : injected) total += n;
        return total;
    }
};

class SoakTest : public DialogTest {
  protected:
    static constexpr const wchar_t* kLogPath = L"/home/operator/soak.txt";

    Dice dice{20261215};
    Figures figures;
    int tick = 0;            // ticks of the whole run
    int reattachAt = -1;     // tick at which a cleaner that disappeared comes back
    int quietStart = 0;      // tick at which the current quiet stretch began
    bool recovered = false;  // the link is back in the current quiet stretch
    std::size_t receivedAtQuiet = 0;

    void Inject(Fault fault) {
        const auto kind = static_cast<std::size_t>(
            std::find(kFaults.begin(), kFaults.end(), fault) - kFaults.begin());
        ++figures.injected[kind];
        cleaner.InjectFault(fault, fault == Fault::kDisappear ? 1 : 1 + dice.Below(3));
        if (fault == Fault::kDisappear) reattachAt = tick + 5 + dice.Below(35);
    }

    // The test doubles record everything they are asked; a long run lets go of those records.
    void ReleaseRecords() {
        for (const auto& control : resources::ControllerDialog().controls) {
            if (!host.HasControl(control.id)) continue;
            Release(host.Control(control.id).textHistory);
            Release(host.Control(control.id).drawnTexts);
        }
        Release(host.boxes);
        Release(host.messageBeeps);
        Release(host.beeps);
        Release(host.saveRequests);
        Release(host.clientHeightHistory);
        Release(cleaner.received);
        Release(hidBus.enumeratedIndexes);
        Release(hidBus.openRequests);
        Release(serialPorts.openRequests);
        Release(files.removed);
    }

    void CheckBetweenTicks() {
        ASSERT_LE(serialPorts.openHandles + hidBus.openHandles, 1) << "tick " << tick;
        ASSERT_EQ(hidBus.openSets, 0) << "tick " << tick;
        ASSERT_EQ(hidBus.preparsedHeld, 0) << "tick " << tick;
        const std::size_t logBox = Text(ids::kLogBox).size();
        figures.maxLogBox = std::max(figures.maxLogBox, logBox);
        ASSERT_LE(logBox, kLogBoxBound) << "tick " << tick;
        ASSERT_LE(dlg->m_strLog.size(), kLogBoxBound) << "tick " << tick;
        ASSERT_FALSE(dlg->IsDownloading());
        ASSERT_EQ(host.waitCursorDepth, 0);
        ASSERT_TRUE(host.IsEnabled(ids::kClose));
        ASSERT_TRUE(host.TimerRunning(CQuiveltaUSBDlg::kPollTimerId)) << "tick " << tick;
    }

    void PressKeys() {
        if (!dice.OneIn(150)) return;
        ++figures.keyPresses;
        static constexpr std::array<int, 5> kKeys = {ids::kKeyLeft, ids::kKeyRight, ids::kKeyMinus,
                                                     ids::kKeyPlus, ids::kSpin};
        const int key = dice.Pick(kKeys);
        host.keyStates[platform::kVkShift] = dice.OneIn(4) ? -0x8000 : 0;
        if (key == ids::kSpin) {
            if (host.IsEnabled(ids::kSpin))
                host.dispatch(
                    Message{MessageKind::kDeltaPos, ids::kSpin, 0, dice.OneIn(2) ? 1 : -1});
        } else {
            host.Click(key);
        }
        host.keyStates[platform::kVkShift] = 0;
    }

    void ServiceActions() {
        if (!dlg->m_bServiceLayout) return;
        if (dice.OneIn(2000) && host.IsEnabled(ids::kMonitor)) {
            ++figures.monitorToggles;
            host.Click(ids::kMonitor);
        }
        if (dice.OneIn(4000) && host.IsEnabled(ids::kSaveAll)) {
            ++figures.writeBacks;
            host.Click(ids::kSaveAll);
        }
    }

    // The log the cleaner holds, as a download that met no failure delivers it.
    std::string ExpectedLog() const {
        const cyclelog::LogHeader header = cyclelog::MakeLogHeader(dlg->m_strEsn);
        std::string log(header.begin(), header.end());
        for (const std::vector<std::uint8_t>& slot : cleaner.records) {
            const auto end = std::find(slot.begin(), slot.end(), std::uint8_t{0});
            log.append(slot.begin(), end);
        }
        return log;
    }

    // A download in the quiet stretch, into the log view or a file, meeting faults at its pump
    // points. Whole when it did not report otherwise; cut short, it holds a beginning of the log.
    void Download() {
        if (!host.IsEnabled(ids::kViewLog) ||
            dlg->m_nRecords != static_cast<std::int32_t>(cleaner.RecordCount())) {
            return;
        }
        ++figures.downloads;
        const bool save = dice.OneIn(2);
        host.onPump = [this] {
            if (dice.OneIn(3)) Inject(dice.Pick(kDownloadFaults));
        };
        const std::string before = files.Contents(kLogPath);
        const std::size_t boxesBefore = host.boxes.size();
        if (save) {
            host.saveOutcome = platform::SaveDialogOutcome::kOk;
            host.savePath = kLogPath;
            host.Click(ids::kSaveLog);
        } else {
            host.Click(ids::kViewLog);
        }
        host.onPump = nullptr;

        const bool cutShort = std::any_of(
            host.boxes.begin() + static_cast<long>(boxesBefore), host.boxes.end(),
            [](const testhost::MessageBoxRecord& box) { return box.text.starts_with(L"Sorry"); });
        const std::string expected = ExpectedLog();
        if (save) {
            ++figures.savedLogs;
            ASSERT_TRUE(files.Exists(kLogPath));
            ASSERT_EQ(files.files.size(), 1u) << "no staging file stays behind";
            const std::string saved = files.Contents(kLogPath);
            if (cutShort && !before.empty()) {
                // An incomplete log never takes the place of the log saved there before.
                ASSERT_EQ(saved, before) << "tick " << tick;
            } else {
                ASSERT_EQ(saved, cutShort ? expected.substr(0, saved.size()) : expected)
                    << "tick " << tick;
            }
        } else if (!cutShort) {
            const auto bytes = reinterpret_cast<const std::uint8_t*>(expected.data());
            ASSERT_EQ(dlg->m_strLog, codec.AnsiToWide(bytes, expected.size())) << "tick " << tick;
        }
        if (!cutShort) ++figures.completeDownloads;
    }

    // The faults stop: pending ones are dropped and a gone cleaner comes back. From here on the
    // link must come back by itself.
    void StopFaults() {
        cleaner.ClearFaults();
        cleaner.Reattach();
        reattachAt = -1;
        ReleaseRecords();
        quietStart = tick;
        receivedAtQuiet = cleaner.received.size();
        recovered = false;
    }

    // One tick of the run: faults or the quiet stretch, the operator, the poll tick, the checks.
    void Step() {
        const int inWindow = tick % kWindow;
        const bool quiet = inWindow >= kWindow - kQuietTicks;
        if (inWindow == kWindow - kQuietTicks) StopFaults();
        if (!quiet && dice.OneIn(kFaultOneIn)) Inject(dice.Pick(kFaults));
        if (tick == reattachAt) cleaner.Reattach();
        PressKeys();
        ServiceActions();
        if (quiet && recovered && tick - quietStart == kDownloadAfterQuietTicks && dice.OneIn(4)) {
            Download();
            // The download met faults of its own; they stop with it.
            StopFaults();
        }

        ASSERT_TRUE(host.FireNext());
        ++figures.ticks;
        CheckBetweenTicks();

        if (quiet && !recovered && dlg->IsLinkOpen() && dlg->m_nTimeouts == 0 &&
            cleaner.received.size() > receivedAtQuiet) {
            recovered = true;
            figures.maxRecoveryTicks = std::max(figures.maxRecoveryTicks, tick - quietStart + 1);
        }
        if (inWindow == kWindow - 1) {
            ++figures.faultWindows;
            ASSERT_TRUE(recovered) << "no link " << tick - quietStart << " ticks after the faults "
                                   << "stopped at tick " << quietStart;
            ASSERT_LE(figures.maxRecoveryTicks, kRecoveryBoundTicks);
            // The controls of an open link are back too.
            ASSERT_TRUE(dlg->m_bWriteBack || host.IsEnabled(ids::kKeyPlus)) << "tick " << tick;
        }
    }

    // One layout's share of the run, half of it on USB and half on COM1.
    void RunLayout(bool service) {
        Start(service ? kServiceArgs : L"");
        // The activity record keeps the session up to its budget by design; a small one is full
        // long before the first measurement, so what the heap gains after it is a leak.
        dlg->SetActivityRecordBudget(kRecordBudgetBytes);
        const int segmentTicks = kTicks / kSegments;
        std::optional<std::size_t> heapEarly;
        for (int link = 0; link < 2; ++link) {
            if (link == 1) {
                // The operator picks the serial link; the next tick connects to it.
                ASSERT_TRUE(host.SelectComboItem(ids::kPort, serialPorts.cleanerPort));
                host.dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
            }
            for (int i = 0; i < segmentTicks; ++i, ++tick) {
                ASSERT_NO_FATAL_FAILURE(Step());
                // Heap in use at the end of a quiet stretch, early and late in the layout's run.
                if (tick % kWindow != kWindow - 1) continue;
                const bool early = link == 0 && i == 10 * kWindow - 1;
                const bool late = link == 1 && i == segmentTicks - 1;
                if (!early && !late) continue;
                ReleaseRecords();
                if (early) heapEarly = HeapInUse();
                if (late) {
                    const std::optional<std::size_t> heapLate = HeapInUse();
                    if (!heapEarly || !heapLate) {
                        figures.heapMeasured = false;
                        continue;
                    }
                    const long long growth =
                        static_cast<long long>(*heapLate) - static_cast<long long>(*heapEarly);
                    figures.maxHeapGrowth = std::max(figures.maxHeapGrowth, growth);
                    EXPECT_LE(growth, static_cast<long long>(kHeapSlackBytes));
                }
            }
        }
        dlg->DestroyWindow();
        EXPECT_EQ(serialPorts.openHandles + hidBus.openHandles, 0);
        dlg.reset();
    }
};

TEST_F(SoakTest, HundredThousandTicksWithRandomFaultsRecoverEveryTime) {
    cleaner.MakeRecords(kRecords);
    ASSERT_NO_FATAL_FAILURE(RunLayout(false));
    ASSERT_NO_FATAL_FAILURE(RunLayout(true));

    EXPECT_EQ(figures.ticks, kTicks);
    EXPECT_GT(figures.downloads, 0);
    EXPECT_GT(figures.writeBacks, 0);
    EXPECT_GT(figures.monitorToggles, 0);
    for (std::size_t i = 0; i < kFaults.size(); ++i)
        EXPECT_GT(figures.injected[i], 0) << kFaultNames[i];

    std::cout << "soak: " << figures.ticks << " ticks, " << figures.Injected()
              << " faults injected (";
    for (std::size_t i = 0; i < kFaults.size(); ++i)
        std::cout << (i ? ", " : "") << kFaultNames[i] << " " << figures.injected[i];
    std::cout << "), " << figures.faultWindows << " fault windows all recovered within "
              << figures.maxRecoveryTicks << " ticks; " << figures.keyPresses << " key presses, "
              << figures.monitorToggles << " Monitor toggles, " << figures.writeBacks
              << " write-backs, " << figures.downloads << " downloads ("
              << figures.completeDownloads << " complete, " << figures.savedLogs
              << " saved, no earlier log replaced by an incomplete one); log box at most "
              << figures.maxLogBox << " characters; ";
    if (figures.heapMeasured) {
        std::cout << "heap in use grew by at most " << figures.maxHeapGrowth << " bytes\n";
    } else {
        std::cout << "heap NOT measured: this platform cannot tell the heap in use\n";
    }
}

}  // namespace
