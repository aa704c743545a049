// The link's own speed: the controller dialog's core on a headless host, with the real Linux
// devices and the real clock, against quivelta-sim (whose QUIVELTA_* variables must be set).
// It connects over the chosen link, waits for the poll cycle, then times
// - cycle-log downloads of every record into a file (the median of --downloads runs), and
// - key presses (">"), each from the click to the display's new text,
// and prints one line per measurement with the bound the wire sets for the same transfers:
// 10 bits a byte at 115200 baud on the serial link; one report per 1 ms frame each way on USB.
//
// With --trace FILE it writes every transfer of the download (direction, bytes moved and asked
// for, start and end in microseconds from the download's start), to see where the time goes.
//
// usage: quivelta-bench-link --link serial|usb [--keys N] [--downloads N] [--log-file PATH]
//                            [--trace FILE]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "MeteredDevices.h"
#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "platform/Platform.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

constexpr double kSerialByteUs = 10.0 * 1e6 / 115200.0;  // start, 8 data and stop bit
constexpr double kUsbFrameUs = 1000.0;                   // full-speed frame
constexpr std::uint32_t kFirstSlot = 13;                 // counter of the first poll-cycle slot
constexpr std::uint32_t kConnectLimitMs = 60000;

struct Options {
    bool serial = false;
    int keys = 20;
    int downloads = 3;
    std::string logFile = "/tmp/quivelta-bench-log.txt";
    std::string traceFile;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    bool haveLink = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--link" && (value == "serial" || value == "usb")) {
            options.serial = value == "serial";
            haveLink = true;
        } else if (option == "--keys") {
            options.keys = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--downloads") {
            options.downloads = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--log-file") {
            options.logFile = value;
        } else if (option == "--trace") {
            options.traceFile = value;
        } else {
            return false;
        }
    }
    return haveLink && argc % 2 == 1;
}

// What a stretch of transfers moved, and what the wire makes of it.
struct Traffic {
    std::size_t bytesOut = 0;
    std::size_t bytesIn = 0;
    std::size_t writes = 0;
    std::size_t reports = 0;     // reads that brought something
    std::size_t shortReads = 0;  // serial reads that ended at their deadline
    double deadlineUs = 0;       // time those reads waited beyond their bytes' wire time
};

Traffic Summarise(const std::vector<bench::Transfer>& transfers, bool serial) {
    Traffic t;
    for (const bench::Transfer& transfer : transfers) {
        if (transfer.write) {
            t.bytesOut += transfer.bytes;
            ++t.writes;
            continue;
        }
        t.bytesIn += transfer.bytes;
        if (transfer.bytes > 0) ++t.reports;
        if (serial && transfer.bytes < transfer.requested) {
            ++t.shortReads;
            const double spent = static_cast<double>(transfer.endUs - transfer.startUs);
            t.deadlineUs +=
                std::max(0.0, spent - static_cast<double>(transfer.bytes) * kSerialByteUs);
        }
    }
    return t;
}

struct DownloadRun {
    double wallUs = 0;
    Traffic traffic;
    std::uintmax_t fileBytes = 0;
};

// Wire time of the transfers: every byte at 10 bits on the serial link; one frame for each
// report each way on USB.
double WireBoundUs(const Traffic& t, bool serial) {
    if (serial) return static_cast<double>(t.bytesOut + t.bytesIn) * kSerialByteUs;
    return static_cast<double>(t.writes + t.reports) * kUsbFrameUs;
}

void WriteTrace(const std::string& path, const std::vector<bench::Transfer>& transfers,
                std::uint64_t originUs) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return;
    for (const bench::Transfer& t : transfers) {
        std::fprintf(out, "%s %zu/%zu %ju %ju\n", t.write ? "write" : "read", t.bytes, t.requested,
                     static_cast<std::uintmax_t>(t.startUs - originUs),
                     static_cast<std::uintmax_t>(t.endUs - originUs));
    }
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: quivelta-bench-link --link serial|usb [--keys N] [--downloads N] "
                     "[--log-file PATH] [--trace FILE]\n");
        return 2;
    }
    const char* linkName = options.serial ? "serial" : "usb";

    bench::Meter meter;
    posix::PosixClock clock;
    bench::HeadlessHost host(clock);
    posix::PosixSerialPorts posixPorts;
    posix::PosixHidBus posixBus;
    bench::MeteredSerialPorts serialPorts(posixPorts, meter);
    bench::MeteredHidBus hidBus(posixBus, meter);
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    CQuiveltaUSBDlg dlg(platform, L"");

    std::uint64_t displayedUs = 0;
    host.onSetText = [&displayedUs](int id) {
        if (id == ids::kDisplay) displayedUs = bench::NowUs();
    };
    host.dispatch = [&dlg](const Message& m) { dlg.Dispatch(m); };
    dlg.OnInitDialog();
    if (options.serial) {
        host.SelectComboItem(ids::kPort, L"COM1");
        dlg.Dispatch(Message{MessageKind::kSelChange, ids::kPort, 0, 0});
    }
    const auto ready = [&dlg] {
        return dlg.IsLinkOpen() && g_nPollTick >= kFirstSlot && dlg.m_nRecords > 0;
    };
    if (!host.RunUntil(ready, kConnectLimitMs)) {
        std::fprintf(stderr, "quivelta-bench-link: no connection over %s with records to fetch\n",
                     linkName);
        return 1;
    }

    // Key presses, each right after a poll tick, when the link is idle.
    std::vector<double> latencies;
    Traffic keyTraffic;
    for (int i = 0; i < options.keys; ++i) {
        host.FireNext();
        meter.Clear();
        displayedUs = 0;
        const std::uint64_t start = bench::NowUs();
        dlg.Dispatch(Message{MessageKind::kButtonClicked, ids::kKeyRight, 0, 0});
        const std::wstring shown = host.GetText(ids::kDisplay);
        if (displayedUs == 0 || shown.rfind(L"Timeout", 0) == 0) {
            std::fprintf(stderr, "quivelta-bench-link: key press %d was not answered\n", i);
            return 1;
        }
        latencies.push_back(static_cast<double>(displayedUs - start));
        keyTraffic = Summarise(meter.Transfers(), options.serial);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "key link=%s presses=%zu median_us=%.0f min_us=%.0f max_us=%.0f bound_us=%.0f "
        "bytes_out=%zu bytes_in=%zu\n",
        linkName, latencies.size(), latencies[latencies.size() / 2], latencies.front(),
        latencies.back(), WireBoundUs(keyTraffic, options.serial), keyTraffic.bytesOut,
        keyTraffic.bytesIn);

    // Downloads, each right after a poll tick; the median run is shown.
    std::vector<DownloadRun> runs;
    int failedTries = 0;
    for (int i = 0; i < options.downloads; ++i) {
        std::unique_ptr<platform::IOutputFile> file =
            files.Create(std::wstring(options.logFile.begin(), options.logFile.end()));
        if (!file) {
            std::fprintf(stderr, "quivelta-bench-link: cannot create %s\n",
                         options.logFile.c_str());
            return 1;
        }
        host.FireNext();
        meter.Clear();
        const int boxesBefore = host.messageBoxes;
        const int beepsBefore = host.beeps;
        DownloadRun run;
        const std::uint64_t start = bench::NowUs();
        dlg.DownloadLog(file.get());
        run.wallUs = static_cast<double>(bench::NowUs() - start);
        run.traffic = Summarise(meter.Transfers(), options.serial);
        // Every failed try of a chunk is paced with a beep.
        failedTries += host.beeps - beepsBefore;
        if (!options.traceFile.empty() && i == 0) {
            WriteTrace(options.traceFile, meter.Transfers(), start);
        }
        std::error_code error;
        run.fileBytes = std::filesystem::file_size(options.logFile, error);
        if (error || host.messageBoxes != boxesBefore) {
            std::fprintf(stderr, "quivelta-bench-link: the download did not complete\n");
            return 1;
        }
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(),
              [](const DownloadRun& a, const DownloadRun& b) { return a.wallUs < b.wallUs; });
    const DownloadRun& median = runs[runs.size() / 2];
    std::printf(
        "download link=%s records=%d runs=%zu wall_us=%.0f min_us=%.0f max_us=%.0f "
        "bound_us=%.0f deadline_us=%.0f short_reads=%zu failed_tries=%d exchanges=%zu "
        "bytes_out=%zu bytes_in=%zu file_bytes=%ju\n",
        linkName, dlg.m_nRecords, runs.size(), median.wallUs, runs.front().wallUs,
        runs.back().wallUs, WireBoundUs(median.traffic, options.serial), median.traffic.deadlineUs,
        median.traffic.shortReads, failedTries, median.traffic.writes, median.traffic.bytesOut,
        median.traffic.bytesIn, static_cast<std::uintmax_t>(median.fileBytes));
    dlg.DestroyWindow();
    return 0;
}
