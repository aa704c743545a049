#include "ChartPhases.h"

#include <QAbstractButton>
#include <climits>
#include <cstdio>
#include <memory>

#include "LiveChartWindow.h"
#include "QtWindowHost.h"
#include "window/ControlIds.h"

namespace bench {

namespace {

// From the chart opening or closing to the start of a phase: the first picture's fonts and
// glyphs, or the closed window's last events, are not the chart's steady cost.
constexpr int kSwitchSettleMs = 2000;

struct Phase {
    bool chart = false;
    double seconds = 0;
    double cpuSeconds = 0;
    double longestTickUs = 0;
    double longestOtherUs = 0;  // of the other timer events: the chart's pictures among them
};

bool ShowChart(qthost::QtWindowHost& host, bool shown) {
    qthost::LiveChartWindow* chart = host.LiveChart();
    const bool open = chart != nullptr && chart->isVisible();
    if (shown && !open && !OpenLiveChart(host)) return false;
    if (!shown && open) chart->close();
    Settle(kSwitchSettleMs);
    return true;
}

Phase Measure(TimedApplication& application, bool chart, int phaseMs) {
    application.window = {};
    application.others = {};
    application.timing = true;
    const std::uint64_t cpu = ProcessCpuUs(), start = NowUs();
    Settle(phaseMs);
    Phase phase;
    phase.chart = chart;
    phase.seconds = static_cast<double>(NowUs() - start) / 1e6;
    phase.cpuSeconds = static_cast<double>(ProcessCpuUs() - cpu) / 1e6;
    application.timing = false;
    phase.longestTickUs = application.window.slowestUs;
    phase.longestOtherUs = application.others.slowestUs;
    return phase;
}

}  // namespace

bool MeasureChartPhases(TimedApplication& application, qthost::QtWindowHost& host, int pairs,
                        int phaseMs, bool keys) {
    auto* button = qobject_cast<QAbstractButton*>(host.Widget(ids::kKeyRight));
    // Opened first, the chart waits for the poll cycle's values.
    if (button == nullptr || !ShowChart(host, true)) return false;
    std::unique_ptr<Clicker> clicker;
    if (keys) clicker = std::make_unique<Clicker>(*button, INT_MAX);

    std::vector<Phase> phases;
    for (int pair = 0; pair < pairs; ++pair) {
        for (const bool chart : {pair % 2 == 1, pair % 2 == 0}) {
            if (!ShowChart(host, chart)) return false;
            const Phase& phase = phases.emplace_back(Measure(application, chart, phaseMs));
            std::printf(
                "phase n=%zu chart=%d seconds=%.1f cpu_share=%.6f longest_tick_us=%.0f "
                "longest_other_us=%.0f\n",
                phases.size(), phase.chart ? 1 : 0, phase.seconds, phase.cpuSeconds / phase.seconds,
                phase.longestTickUs, phase.longestOtherUs);
        }
    }
    if (clicker) clicker->Stop();

    std::printf("chart_phases pairs=%d phase_seconds=%.1f", pairs, phaseMs / 1000.0);
    for (const bool chart : {false, true}) {
        double seconds = 0, cpuSeconds = 0;
        std::vector<double> longest, others;
        for (const Phase& phase : phases) {
            if (phase.chart != chart) continue;
            seconds += phase.seconds;
            cpuSeconds += phase.cpuSeconds;
            longest.push_back(phase.longestTickUs);
            others.push_back(phase.longestOtherUs);
        }
        const char* kind = chart ? "open" : "closed";
        std::printf(" %s_cpu_share=%.6f %s_longest_tick_us=%.0f %s_longest_other_us=%.0f", kind,
                    cpuSeconds / seconds, kind, Percentile(longest, 0.5), kind,
                    Percentile(others, 0.5));
    }
    std::printf("\n");
    return true;
}

}  // namespace bench
