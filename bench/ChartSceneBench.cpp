// CPU time of one picture's geometry as the live chart draws it once a second, against the length
// of the session: the service layout's poll cycle brings a round of the six live values every
// 1.1 s (eleven poll ticks of 100 ms), and the chart keeps them all. Each picture is built by the
// window's scene builder after the round that came since the last, so the figure is what a picture
// costs the window, the whole redraws when the time axis moves on included. A picture of the last
// 10 minutes should cost the same after three days as after ten minutes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "chart/History.h"
#include "chart/Scene.h"

namespace {

constexpr std::uint32_t kRoundMs = 1100;
constexpr std::uint32_t kSlotMs = 100;
// The canvas of the chart window at its opening size.
constexpr double kWidth = 940;
constexpr double kHeight = 680;

// One round of the poll cycle, the `r`th since the chart opened, the values drifting as a warming
// tank and a frequency sweep do.
void AddRound(chart::History& history, std::uint32_t r) {
    const std::uint32_t t = r * kRoundMs;
    const double phase = static_cast<double>(r % 600) / 600.0;
    const auto text = [](double value, const wchar_t* unit) {
        return std::to_wstring(value) + unit;
    };
    history.Add(chart::Quantity::kTankTemp, t, text(20 + 40 * phase, L" C"), "T");
    history.Add(chart::Quantity::kPcbTemp, t + kSlotMs, text(30 + 5 * phase, L" C"), "T");
    history.Add(chart::Quantity::kPreregVolts, t + 5 * kSlotMs, std::wstring(L"310,325"), "T");
    history.Add(chart::Quantity::kPhase, t + 6 * kSlotMs, text(-12 + 3 * phase, L""), "T");
    history.Add(chart::Quantity::kCurrent, t + 7 * kSlotMs, std::wstring(L"0.82,1.31"), "T");
    history.Add(chart::Quantity::kFrequency, t + 8 * kSlotMs,
                std::to_wstring(static_cast<int>(40000 + 400 * std::sin(6.28 * phase))), "T");
}

// range(0): the session's length in minutes; range(1): 1 for the whole session's view.
void ChartPicture(benchmark::State& state) {
    chart::History history;
    auto rounds = static_cast<std::uint32_t>(state.range(0) * 60000 / kRoundMs);
    for (std::uint32_t r = 0; r < rounds; ++r) AddRound(history, r);
    chart::View view;
    view.wholeSession = state.range(1) != 0;
    chart::SceneBuilder builder;
    builder.Build(history, view, kWidth, kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        AddRound(history, rounds++);
        state.ResumeTiming();
        chart::Scene scene = builder.Build(history, view, kWidth, kHeight);
        benchmark::DoNotOptimize(scene);
    }
    state.counters["samples"] = static_cast<double>(history.Series(0).size());
}

BENCHMARK(ChartPicture)
    ->ArgNames({"minutes", "whole"})
    ->Args({10, 0})
    ->Args({8 * 60, 0})
    ->Args({72 * 60, 0})
    ->Args({10, 1})
    ->Args({8 * 60, 1})
    // Ten minutes of pictures, a second apart: the session grows by as much as it is measured.
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// A whole picture built afresh, as when the whole session's time axis moves on or a new extreme
// widens a scale: range(0) is the session's length in minutes. It should cost the same after
// three days as after an hour; the dearest lengths are those whose pixel column is just short of
// the narrowest bucket (about three hours), drawn from every sample.
void ChartWholeRedraw(benchmark::State& state) {
    chart::History history;
    const auto rounds = static_cast<std::uint32_t>(state.range(0) * 60000 / kRoundMs);
    for (std::uint32_t r = 0; r < rounds; ++r) AddRound(history, r);
    chart::View view;
    view.wholeSession = true;
    for (auto _ : state) {
        chart::Scene scene = chart::BuildScene(history, view, kWidth, kHeight);
        benchmark::DoNotOptimize(scene);
    }
    state.counters["samples"] = static_cast<double>(history.Series(0).size());
}

BENCHMARK(ChartWholeRedraw)
    ->ArgNames({"minutes"})
    ->Arg(10)
    ->Arg(60)
    ->Arg(3 * 60)
    ->Arg(8 * 60)
    ->Arg(72 * 60)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
