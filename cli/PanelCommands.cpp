// The front panel and the measurements: the display, the keys, the live values and the clock.
#include <algorithm>
#include <optional>

#include "Commands.h"
#include "NewFile.h"
#include "Table.h"
#include "Utf8.h"
#include "chart/Recorder.h"
#include "chart/Scene.h"
#include "chart/Svg.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

// The display's two lines, each ended with a line feed.
std::string DisplayLines(const std::wstring& text) {
    std::wstring lines;
    for (wchar_t c : text) {
        if (c != L'\r') lines.push_back(c);
    }
    return ToUtf8(lines) + "\n";
}

// Ticks until the poll cycle has refreshed the display from the cleaner.
void RunUntilDisplay(Session& session) {
    for (;;) {
        session.CheckInterrupt();
        const schedule::PollSlot* slot = session.Tick("read display").Slot();
        if (slot && slot->job == schedule::SlotJob::kDisplay && session.LastReplyValid()) return;
    }
}

struct LiveColumn {
    const char* name;
    int box;  // the live value's box, which the poll cycle fills
};

// In the order of the output; the poll cycle reads them in its own order.
constexpr LiveColumn kLiveColumns[] = {
    {"tank_temp", ids::kTankTemp}, {"pcb_temp", ids::kPcbTemp}, {"prereg_volts", ids::kPreregVolts},
    {"phase", ids::kPhase},        {"current", ids::kCurrent},  {"frequency", ids::kFrequency},
};
// A row holds one round of the poll cycle's live values, from its first to its last.
constexpr std::uint32_t kFirstLiveSlot = schedule::FirstSlotOf(schedule::SlotJob::kLiveValue);
constexpr std::uint32_t kLastLiveSlot = schedule::LastSlotOf(schedule::SlotJob::kLiveValue);
constexpr std::size_t kTimeWidth = 19;
constexpr std::size_t kValueWidth = 12;

// The header and a row per round of the poll cycle, until `count` rows (0: until interrupted).
void PrintLiveRows(Context& ctx, Session& session, int count, int intervalMs, bool csv) {
    std::vector<std::string> header{"time"};
    std::vector<std::size_t> widths{kTimeWidth};
    for (const LiveColumn& column : kLiveColumns) {
        header.emplace_back(column.name);
        widths.push_back(kValueWidth);
    }
    ctx.Out(csv ? CsvLine(header) : AlignedRow(header, widths));

    std::vector<std::string> row(header.size());
    bool started = false;  // a row starts at the round's first live value
    std::optional<std::uint32_t> lastRow;
    int rows = 0;
    while (count == 0 || rows < count) {
        // An interrupt comes between ticks: no line is ever cut.
        if (ctx.console.Interrupted()) break;
        const schedule::TickStep step = session.Tick("read live values");
        const schedule::PollSlot* slot = step.Slot();
        if (!slot) continue;
        if (step.number == kFirstLiveSlot) {
            started = true;
            std::fill(row.begin(), row.end(), std::string());
        }
        const bool valid = session.LastReplyValid();
        for (std::size_t i = 0; i < std::size(kLiveColumns); ++i) {
            // A value not answered in this round stays empty.
            if (slot->job == schedule::SlotJob::kLiveValue && slot->box == kLiveColumns[i].box &&
                valid) {
                row[i + 1] = ToUtf8(session.Text(kLiveColumns[i].box));
            }
        }
        if (step.number != kLastLiveSlot || !started) continue;
        const std::uint32_t now = ctx.platform.clock.GetTickCount();
        if (lastRow && now - *lastRow < static_cast<std::uint32_t>(intervalMs)) continue;
        lastRow = now;
        row[0] = IsoLocalTime(ctx.platform.clock.GetLocalTime());
        ctx.Out(csv ? CsvLine(row) : AlignedRow(row, widths));
        ++rows;
    }
}

}  // namespace

int DisplayCommand(Context& ctx, bool watch) {
    Session& session = ctx.Open();
    RunUntilDisplay(session);
    std::wstring shown = session.Text(ids::kDisplay);
    ctx.Out(DisplayLines(shown));
    if (!watch) return status::kDone;
    const bool redraw = ctx.console.StdoutIsTerminal();
    for (;;) {
        try {
            RunUntilDisplay(session);
        } catch (const Failure& failure) {
            if (failure.status == status::kInterrupted) return status::kDone;
            throw;
        }
        // Nothing is written while the display stays as it is, so a reader that has gone
        // (`| head -1`) is looked for: the watch ends with it.
        if (ctx.console.OutputClosed()) return status::kDone;
        const std::wstring text = session.Text(ids::kDisplay);
        if (text == shown) continue;
        shown = text;
        // On a terminal the two lines are drawn again in place.
        ctx.Out((redraw ? "\x1b[2F\x1b[J" : "") + DisplayLines(shown));
    }
}

int KeyCommand(Context& ctx, const std::string& key) {
    int control = 0;
    bool shift = false;
    if (key == "left") {
        control = ids::kKeyLeft;
    } else if (key == "right") {
        control = ids::kKeyRight;
    } else if (key == "minus") {
        control = ids::kKeyMinus;
    } else if (key == "plus") {
        control = ids::kKeyPlus;
    } else if (key == "shift-left") {
        control = ids::kKeyLeft;
        shift = true;
    } else {
        throw Failure{status::kUsage, "unknown key \"" + key +
                                          "\"; the keys are left, right, minus, plus, shift-left"};
    }
    Session& session = ctx.Open();
    // The display length read at the end of the start-up sequence sizes the key's answer.
    session.RequireReads({ReadStep::kDisplayLength});
    session.Host().shiftDown = shift;
    session.Host().Click(control);
    session.Host().shiftDown = false;
    session.CheckReply("key " + key);
    ctx.Out(DisplayLines(session.Text(ids::kDisplay)));
    return status::kDone;
}

int LiveCommand(Context& ctx, int count, int intervalMs, bool csv, const std::wstring& svgPath) {
    if (count < 0 || intervalMs < 0) {
        throw Failure{status::kUsage, "live: --count and --interval take 0 or more"};
    }
    // The chart's name is checked, and its file made, before the link is opened.
    std::optional<NewFile> svg;
    if (!svgPath.empty()) {
        svg.emplace(ctx.files, svgPath, "--svg");
        svg->Prepare();
    }
    Session& session = ctx.Open();
    // The chart keeps every value the poll cycle reads from here on, while this command runs.
    chart::Recorder chartValues(ctx.platform.clock);
    platform::LiveValueFeed::Subscription chartFed;
    if (svg) {
        chartFed = session.Dlg().LiveValues().Subscribe(
            [&chartValues](chart::Quantity quantity, const std::wstring* text) {
                chartValues.Add(quantity, text);
            });
    }
    // The chart of the rows read, when the rows are done, at Ctrl-C or when the link drops.
    const auto saveChart = [&]() -> std::optional<std::string> {
        if (!svg) return std::nullopt;
        chart::View view;
        view.wholeSession = true;  // the run, however long
        const chart::Scene scene = chart::BuildScene(chartValues.Values(), view, 1000, 720);
        const std::optional<std::string> failed = svg->Save(chart::ToSvg(scene));
        if (failed) return svg->Name() + ": " + *failed;
        return std::nullopt;
    };
    try {
        PrintLiveRows(ctx, session, count, intervalMs, csv);
    } catch (Failure& failure) {
        if (const std::optional<std::string> failed = saveChart()) {
            failure.message += "\n" + *failed;
        }
        throw;
    }
    if (const std::optional<std::string> failed = saveChart()) {
        throw Failure{status::kFile, *failed};
    }
    return status::kDone;
}

int ClockSetCommand(Context& ctx) {
    Session& session = ctx.Open();
    const std::string time = IsoLocalTime(ctx.platform.clock.GetLocalTime());
    session.Host().Click(ids::kSetTime);
    session.CheckLink("set time");
    ctx.Out(time.empty() ? "clock set without a local time\n" : "clock set to " + time + "\n");
    return status::kDone;
}

}  // namespace cli
