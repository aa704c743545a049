// CPU time of one connected poll tick: the controller dialog on the headless host, connected
// to the in-memory simulated cleaner in virtual time, on each link and in each layout. The
// figure includes the simulated cleaner's side of each exchange, which a real cleaner does
// on its own processor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "HeadlessHost.h"
#include "MemoryFileSystem.h"
#include "SimDevices.h"
#include "VirtualClock.h"
#include "platform/Platform.h"
#include "sim/Cleaner.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// Unlocks the service layout with the fragments set for this process in main().
constexpr const wchar_t* kServiceArguments = L"bench";
// The counter value of the first poll-cycle slot after the twelve start-up steps.
constexpr std::uint32_t kFirstSlot = 13;
// The cleaner keeps every frame it received; it is emptied this often, outside the timing.
constexpr std::size_t kTrimEvery = 4096;

struct Rig {
    testhost::VirtualClock clock;
    bench::HeadlessHost host{clock};
    sim::Cleaner cleaner;
    testhost::SimSerialPorts serialPorts{clock, cleaner};
    testhost::SimHidBus hidBus{clock, cleaner};
    testhost::MemoryFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    std::unique_ptr<CQuiveltaUSBDlg> dlg;

    Rig(bool serial, bool service) {
        dlg = std::make_unique<CQuiveltaUSBDlg>(platform, service ? kServiceArguments : L"");
        host.dispatch = [this](const Message& m) { dlg->Dispatch(m); };
        dlg->OnInitDialog();
        if (serial) {
            host.SelectComboItem(ids::kPort, L"COM1");
            dlg->Dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
        }
    }
    ~Rig() { dlg->DestroyWindow(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    bool InPollCycle() const { return dlg->IsLinkOpen() && g_nPollTick >= kFirstSlot; }
};

void ConnectedPollTick(benchmark::State& state) {
    const bool serial = state.range(0) != 0;
    const bool service = state.range(1) != 0;
    Rig rig(serial, service);
    if (!rig.host.RunUntil([&rig] { return rig.InPollCycle(); }, 60000)) {
        state.SkipWithError("the window did not reach the poll cycle");
        return;
    }
    const Message tick{MessageKind::kTimer, 0, CQuiveltaUSBDlg::kPollTimerId, 0};
    rig.cleaner.received.clear();
    std::size_t ticks = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        rig.dlg->Dispatch(tick);
        if (++ticks % kTrimEvery == 0) {
            state.PauseTiming();
            frames += rig.cleaner.received.size();
            rig.cleaner.received.clear();
            state.ResumeTiming();
        }
    }
    frames += rig.cleaner.received.size();
    // Command frames the cleaner received per tick: one exchange on most ticks.
    state.counters["frames_per_tick"] =
        static_cast<double>(frames) / static_cast<double>(std::max<std::size_t>(ticks, 1));
    if (!rig.InPollCycle() || rig.dlg->m_nTimeouts != 0) {
        state.SkipWithError("the link failed while ticking");
        return;
    }
    state.SetLabel(std::string(serial ? "serial" : "usb") + (service ? " service" : " compact"));
}

}  // namespace

BENCHMARK(ConnectedPollTick)
    ->ArgNames({"serial", "service"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The service layout opens with this process's own fragment, whatever the build's default.
    setenv("QUIVELTA_SERVICE_UNLOCK_FRAGMENTS", "bench", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
