#include "ChartPhases.h"

#include <QAbstractButton>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "LiveChartWindow.h"
#include "QtWindowHost.h"
#include "window/ControlIds.h"

namespace bench {

namespace {

// From the chart opening or closing to the start of a phase: the closed window's last events
// are not the chart's steady cost. (An opened chart has drawn its first picture already.)
constexpr int kSwitchSettleMs = 1000;

// The middle of the values, the mean of the two middle ones of an even count.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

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

    // Each pair's open phase against its closed one: the machine's load changes in steps, now
    // and then doubling what the same work costs for a while, and a step inside a pair moves
    // its ratio, one pair of many, where it would move the sums of all phases.
    std::vector<double> cpuRatios, tickRatios;
    for (std::size_t i = 0; i + 1 < phases.size(); i += 2) {
        const Phase& open = phases[i].chart ? phases[i] : phases[i + 1];
        const Phase& closed = phases[i].chart ? phases[i + 1] : phases[i];
        cpuRatios.push_back(open.cpuSeconds / open.seconds / (closed.cpuSeconds / closed.seconds));
        tickRatios.push_back(open.longestTickUs / closed.longestTickUs);
    }
    std::printf("chart_phases pairs=%d phase_seconds=%.1f cpu_ratio=%.4f longest_tick_ratio=%.4f",
                pairs, phaseMs / 1000.0, Median(cpuRatios), Median(tickRatios));
    for (const auto& [name, ratios] :
         {std::pair{"cpu_ratios", &cpuRatios}, std::pair{"longest_tick_ratios", &tickRatios}}) {
        std::printf(" %s=", name);
        for (std::size_t i = 0; i < ratios->size(); ++i)
            std::printf("%s%.2f", i ? "," : "", (*ratios)[i]);
    }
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
                    cpuSeconds / seconds, kind, Median(longest), kind, Median(others));
    }
    std::printf("\n");
    return true;
}

}  // namespace bench
