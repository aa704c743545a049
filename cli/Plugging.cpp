#include "Plugging.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "Commands.h"
#include "Utf8.h"
#include "link/CleanerEsn.h"
#include "link/UsbIF.h"
#include "platform/CleanerUsbIds.h"
#include "platform/LocalTimeText.h"
#include "window/QuiveltaUSBDlg.h"

namespace cli {

namespace {

// Without word from a monitor the cleaners are looked for this often; with it, as often too,
// in case word is lost (no udev daemon, a monitor that came up late).
constexpr std::uint32_t kLookEveryMs = 1000;

// One cleaner as the watch tells of it.
struct Seen {
    std::wstring path;
    std::string state;  // "free", "in use" or "no answer"
    std::string esn;
};

Seen Look(Backends& backends, const std::wstring& path) {
    if (backends.hidBus.InUse(path)) return {path, "in use", ""};
    const std::optional<std::wstring> esn = ReadCleanerEsn(backends.hidBus, backends.codec, path);
    if (!esn) return {path, "no answer", ""};
    return {path, "free", ToUtf8(*esn)};
}

std::string Line(const std::string& time, const char* event, const Seen& seen, bool json) {
    if (json) {
        nlohmann::ordered_json line;
        line["time"] = time;
        line["event"] = event;
        line["port"] = ToUtf8(seen.path);
        if (!seen.state.empty()) line["state"] = seen.state;
        if (!seen.esn.empty()) line["esn"] = seen.esn;
        return line.dump() + "\n";
    }
    std::string text = time + " " + event + " " + ToUtf8(seen.path);
    if (!seen.esn.empty()) text += " ESN " + seen.esn;
    if (seen.state == "in use") text += " (in use)";
    return text + "\n";
}

// The cleaner the link names is there to be opened now.
bool CleanerThere(Context& ctx) {
    Backends& backends = ctx.backends;
    if (ctx.port != L"USB") {
        const std::wstring device = L"\\\\.\\" + ctx.port;
        // A serial device server is not dialled up to see whether it is there.
        return backends.serialPorts.IsRemote(device) ||
               backends.serialPorts.Open(device) != nullptr;
    }
    for (const std::wstring& path : CleanerPaths(backends)) {
        if (backends.hidBus.InUse(path)) continue;
        if (ctx.usbChoice.empty()) return true;
        if (IsUsbDevicePath(ctx.usbChoice)) {
            if (path == ctx.usbChoice) return true;
            continue;
        }
        if (ReadCleanerEsn(backends.hidBus, backends.codec, path) == ctx.usbChoice) return true;
    }
    return false;
}

}  // namespace

std::vector<std::wstring> CleanerPaths(Backends& backends) {
    CUsbIF usb(backends.hidBus);
    usb.m_guidHid = backends.hidBus.GetHidGuid();
    return usb.ListDevices(platform::kCleanerVendorId, platform::kCleanerProductId);
}

std::vector<platform::DeviceEvent> AwaitPlugging(Backends& backends, std::uint32_t waitMs) {
    if (backends.deviceMonitor != nullptr) return backends.deviceMonitor->Wait(waitMs);
    backends.clock.Sleep(waitMs);
    return {};
}

int PortsWatchCommand(Context& ctx, bool json) {
    Backends& backends = ctx.backends;
    std::vector<Seen> known;
    const auto now = [&] { return platform::StampLocalTime(backends.clock.GetLocalTime()); };
    if (json) {
        const std::string time = now();
        for (const std::wstring& path : CleanerPaths(backends)) {
            known.push_back(Look(backends, path));
            ctx.Out(Line(time, "present", known.back(), true));
        }
    } else {
        PortsCommand(ctx, false);
        for (const std::wstring& path : CleanerPaths(backends))
            known.push_back(Look(backends, path));
    }
    for (;;) {
        if (ctx.console.Interrupted()) return status::kDone;
        // Nothing may be written for a long time, so a reader that has gone is looked for.
        if (ctx.console.OutputClosed()) return status::kDone;
        const std::vector<platform::DeviceEvent> events = AwaitPlugging(backends, kLookEveryMs);
        if (ctx.console.Interrupted()) return status::kDone;
        const std::vector<std::wstring> paths = CleanerPaths(backends);
        const std::string time = now();
        // A node the kernel names again for the next device may hold another cleaner now: one
        // the monitor saw go is told as gone, and what is there now as come.
        const auto wentAway = [&](const std::wstring& path) {
            return std::find(paths.begin(), paths.end(), path) == paths.end() ||
                   std::any_of(events.begin(), events.end(), [&](const auto& event) {
                       return !event.arrival && event.path == path;
                   });
        };
        std::vector<Seen> still;
        for (const Seen& seen : known) {
            if (wentAway(seen.path)) {
                ctx.Out(Line(time, "removed", {seen.path, "", seen.esn}, json));
            } else {
                still.push_back(seen);
            }
        }
        for (const std::wstring& path : paths) {
            const bool seenBefore = std::any_of(
                still.begin(), still.end(), [&](const Seen& seen) { return seen.path == path; });
            if (seenBefore) continue;
            still.push_back(Look(backends, path));
            ctx.Out(Line(time, "added", still.back(), json));
        }
        known = std::move(still);
    }
}

void WaitForCleaner(Context& ctx, int seconds) {
    Backends& backends = ctx.backends;
    const std::uint32_t start = backends.clock.GetTickCount();
    const std::uint32_t limit = static_cast<std::uint32_t>(seconds) * 1000u;
    for (;;) {
        if (CleanerThere(ctx)) return;
        const std::uint32_t waited = backends.clock.GetTickCount() - start;
        if (waited >= limit) break;
        if (ctx.console.Interrupted()) throw Failure{status::kInterrupted, "interrupted"};
        AwaitPlugging(backends, std::min(limit - waited, kLookEveryMs));
    }
    std::wstring named = ctx.port;
    if (!ctx.usbChoice.empty())
        named = IsUsbDevicePath(ctx.usbChoice) ? ctx.usbChoice : L"USB:" + ctx.usbChoice;
    throw Failure{status::kLink,
                  ToUtf8(named) + ": no cleaner appeared within " + std::to_string(seconds) + " s"};
}

}  // namespace cli
