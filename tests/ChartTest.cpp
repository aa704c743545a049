// The live chart's model: the parse of the cleaner's live texts, ticks, polylines, the history
// of rounds and the scene's panels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VirtualClock.h"
#include "chart/Areas.h"
#include "chart/History.h"
#include "chart/LiveText.h"
#include "chart/Pacing.h"
#include "chart/Recorder.h"
#include "chart/Scene.h"
#include "chart/Ticks.h"
#include "chart/ValuesCsv.h"
#include "sim/WarmingCycle.h"
#include "window/ControlIds.h"

namespace {

using chart::Point;
using chart::Quantity;
using chart::Reading;

TEST(LiveText, ReadsTheCleanersFormsAndNothingElse) {
    const struct {
        std::wstring text;
        std::optional<Reading> expected;
    } cases[] = {
        {L"310,325", Reading{310, 325}},
        {L"-12", Reading{-12, {}}},
        {L"42.0 C", Reading{42, {}}},
        {L"42.0\u00B0C", Reading{42, {}}},
        {L"31.5\u00DF"
         L"C",
         Reading{31.5, {}}},
        {L"48.2,52.7", Reading{48.2, 52.7}},
        {L" 0.82, 1.31 A", Reading{0.82, 1.31}},
        {L"40150", Reading{40150, {}}},
        {L"40150 Hz\r\n", Reading{40150, {}}},
        {L"+.5", Reading{0.5, {}}},
        {L"12.5%", Reading{12.5, {}}},
        // Garbled replies and near misses: a gap, never a zero.
        {L"\x01\xff\x13", std::nullopt},
        {L"4#2", std::nullopt},
        {L"", std::nullopt},
        {L"  ", std::nullopt},
        {L"-", std::nullopt},
        {L".", std::nullopt},
        {L"12..5", std::nullopt},
        {L"1e5", std::nullopt},
        {L"42.0 Cx", std::nullopt},
        {L"310,", std::nullopt},
        {L",325", std::nullopt},
        {L"12 13", std::nullopt},
        {L"NaN", std::nullopt},
        {L"1234567890123456", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Reading> got = chart::ParseLiveText(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << testing::PrintToString(c.text);
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->first, c.expected->first) << testing::PrintToString(c.text);
        ASSERT_EQ(got->second.has_value(), c.expected->second.has_value());
        if (got->second) {
            EXPECT_DOUBLE_EQ(*got->second, *c.expected->second);
        }
    }
}

TEST(ChartTicks, ValuesGetStepsOfOneTwoOrFive) {
    const struct {
        double low, high;
        int maxTicks;
        std::vector<double> ticks;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 10, 6, {0, 2, 4, 6, 8, 10}, {"0", "2", "4", "6", "8", "10"}},
        {41.2, 42.7, 5, {41, 41.5, 42, 42.5, 43}, {"41.0", "41.5", "42.0", "42.5", "43.0"}},
        {-12, 3, 4, {-15, -10, -5, 0, 5}, {"-15", "-10", "-5", "0", "5"}},
        {40120, 40180, 4, {40120, 40140, 40160, 40180}, {"40120", "40140", "40160", "40180"}},
        // One value: half a unit either side.
        {42, 42, 5, {41.5, 42, 42.5}, {"41.5", "42.0", "42.5"}},
        {0.82, 1.31, 5, {0.8, 1.0, 1.2, 1.4}, {"0.8", "1.0", "1.2", "1.4"}},
        {-0.3, 0.1, 5, {-0.3, -0.2, -0.1, 0, 0.1}, {"-0.3", "-0.2", "-0.1", "0.0", "0.1"}},
    };
    for (const auto& c : cases) {
        const chart::Axis axis = chart::ValueAxis(c.low, c.high, c.maxTicks);
        ASSERT_EQ(axis.ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_NEAR(axis.ticks[i], c.ticks[i], 1e-9) << c.low << ".." << c.high;
            EXPECT_EQ(chart::ValueLabel(axis.ticks[i], axis.step), c.labels[i]);
        }
        EXPECT_DOUBLE_EQ(axis.low, axis.ticks.front());
        EXPECT_DOUBLE_EQ(axis.high, axis.ticks.back());
    }
}

TEST(ChartTicks, FixedTextRoundsAsPrintfDoes) {
    // Halves that binary holds exactly (to even), near halves it does not, signs, large values.
    const double values[] = {0.125,   0.375, 2.675, 1.005, -0.004, -0.005, 123456.5, 123457.5,
                             40015.0, -12.0, 0.82,  1e20,  -1e-9,  310.25, 0.0,      -0.0};
    std::uint32_t seed = 12345;
    std::vector<double> all(std::begin(values), std::end(values));
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;  // a fixed sequence of values of every size
        all.push_back((static_cast<double>(seed) / 4294967296.0 - 0.5) *
                      std::pow(10.0, static_cast<double>(i % 12) - 4));
    }
    for (double value : all) {
        for (int decimals = 0; decimals <= 3; ++decimals) {
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            EXPECT_EQ(chart::FixedText(value, decimals), expected) << value << ' ' << decimals;
        }
    }
}

TEST(ChartTicks, TimeGetsWholeSecondsAndMinutes) {
    const struct {
        std::uint64_t start, end;
        int maxTicks;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 600000, 8, {"0:00", "2:00", "4:00", "6:00", "8:00", "10:00"}},
        {5000, 65000, 10, {"0:10", "0:20", "0:30", "0:40", "0:50", "1:00"}},
        {3590000, 3660000, 3, {"1:00:00", "1:00:30", "1:01:00"}},
        {0, 2000, 3, {"0:00", "0:01", "0:02"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        for (std::uint64_t t : chart::TimeTicks(c.start, c.end, c.maxTicks)) {
            labels.push_back(chart::TimeLabel(t));
        }
        EXPECT_EQ(labels, c.labels) << c.start << ".." << c.end;
    }
}

TEST(ChartPolylines, PointsBecomeLinesBrokenAtGaps) {
    using Samples = std::deque<chart::Sample>;
    using Lines = std::vector<std::vector<Point>>;
    const chart::Rect plot{10, 20, 100, 50};  // x 10..110, y 20..70
    const struct {
        const char* name;
        Samples samples;
        std::uint64_t start, end;
        Lines expected;
    } cases[] = {
        {"straight", {{0, 0.0}, {50, 5.0}, {100, 10.0}}, 0, 100, {{{10, 70}, {60, 45}, {110, 20}}}},
        {"gap",
         {{0, 0.0}, {25, {}}, {50, 5.0}, {100, 10.0}},
         0,
         100,
         {{{8.5, 70}, {11.5, 70}}, {{60, 45}, {110, 20}}}},
        {"outside the window, its ends within",
         {{0, 0.0}, {100, 0.0}, {150, 5.0}, {200, 10.0}, {300, 2.0}},
         100,
         200,
         {{{10, 70}, {60, 45}, {110, 20}}}},
        // Four samples in one pixel column (10 ms a pixel): its highest and lowest, in time order.
        {"one column",
         {{10, 5.0}, {12, 9.0}, {14, 1.0}, {16, 6.0}, {500, 5.0}},
         0,
         1000,
         {{{11.2, 25}, {11.4, 65}, {60, 45}}}},
    };
    for (const auto& c : cases) {
        const Lines got = chart::Polylines(c.samples, {c.start, c.end, c.end}, 0, 10, plot);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), c.expected[i].size()) << c.name;
            for (std::size_t k = 0; k < got[i].size(); ++k) {
                EXPECT_NEAR(got[i][k].x, c.expected[i][k].x, 1e-9) << c.name;
                EXPECT_NEAR(got[i][k].y, c.expected[i][k].y, 1e-9) << c.name;
            }
        }
    }
}

// Rounds of the poll cycle, 1.1 s apart, each value 100 ms after the one before.
chart::History Rounds(int n, const std::wstring& tank = L"42.0 C") {
    chart::History history;
    for (int r = 0; r < n; ++r) {
        const std::uint32_t t = 5000 + static_cast<std::uint32_t>(r) * 1100;
        history.Add(Quantity::kTankTemp, t, tank, "T" + std::to_string(r));
        history.Add(Quantity::kPcbTemp, t + 100, L"31.5 C", "T");
        history.Add(Quantity::kPreregVolts, t + 500, L"310,325", "T");
        history.Add(Quantity::kPhase, t + 600, std::nullopt, "T");  // no reply
        history.Add(Quantity::kCurrent, t + 700, L"0.82,1.31", "T");
        history.Add(Quantity::kFrequency, t + 800, L"4015#", "T" + std::to_string(r));
    }
    return history;
}

TEST(ChartHistory, KeepsRoundsForTheValuesFileAndGapsForTheLines) {
    const chart::History history = Rounds(2);
    ASSERT_EQ(history.Rounds().size(), 2u);
    EXPECT_EQ(history.NowMs(), 1100u + 800u);
    EXPECT_EQ(chart::ValuesCsv(history),
              "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency\n"
              "T0,42.0 C,31.5 C,\"310,325\",,\"0.82,1.31\",4015#\n"
              "T1,42.0 C,31.5 C,\"310,325\",,\"0.82,1.31\",4015#\n");
    // Series 3 is the peak volts, 6 the phase, 7 the frequency.
    EXPECT_EQ(history.Series(3).back().value, 325.0);
    EXPECT_EQ(history.Series(3).back().ms, 1100u + 500u);
    EXPECT_FALSE(history.Series(6).back().value.has_value());
    EXPECT_FALSE(history.Series(7).back().value.has_value());
}

TEST(ChartRecorder, StampsEachRoundWithTheSecondOfItsLastValue) {
    testhost::VirtualClock clock;
    chart::Recorder recorder(clock);
    const std::wstring text = L"42.0 C";
    // Two values a round; the local time as each comes in.
    const std::optional<platform::LocalTime> times[][2] = {
        {platform::LocalTime{2026, 12, 16, 3, 9, 5, 3, 100},
         platform::LocalTime{2026, 12, 16, 3, 9, 5, 3, 900}},
        {platform::LocalTime{2026, 12, 16, 3, 9, 5, 3, 950},
         platform::LocalTime{2026, 12, 16, 3, 9, 5, 4, 50}},
        {std::nullopt, std::nullopt},
        {platform::LocalTime{2026, 12, 16, 3, 9, 5, 4, 60},
         platform::LocalTime{2026, 12, 16, 3, 10, 5, 4, 70}},
    };
    for (const auto& round : times) {
        for (chart::Quantity quantity : {chart::Quantity::kTankTemp, chart::Quantity::kPcbTemp}) {
            clock.SetLocalTime(round[quantity == chart::Quantity::kTankTemp ? 0 : 1]);
            recorder.Add(quantity, &text);
            clock.Advance(100);
        }
    }
    std::vector<std::string> stamps;
    for (const chart::Round& round : recorder.Values().Rounds()) stamps.push_back(round.time);
    EXPECT_EQ(stamps, (std::vector<std::string>{"2026-12-16T09:05:03", "2026-12-16T09:05:04", "",
                                                "2026-12-16T10:05:04"}));
}

// A picture every two seconds, right after the first value once they are over; a value within
// them waits for the last values' picture, a second after they are over.
TEST(ChartPacing, APictureEveryTwoSecondsAndTheLastValuesLater) {
    struct Case {
        std::optional<std::uint32_t> drawnAtMs;
        std::uint32_t nowMs;
        std::uint32_t delayMs;
    };
    const Case cases[] = {
        {std::nullopt, 0, 0},      // the first value
        {1000, 3000, 0},           // the two seconds just over
        {1000, 2999, 1001},        // a millisecond of them left
        {1000, 1000, 3000},        // drawn this very moment
        {0xFFFFFF00u, 100, 2644},  // across the clock's wrap: 356 ms since
        {0xFFFFFF00u, 1800, 0},    // across the wrap: 2056 ms since
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::RedrawDelayMs(c.drawnAtMs, c.nowMs), c.delayMs)
            << "drawn at " << (c.drawnAtMs ? *c.drawnAtMs : 0) << ", now " << c.nowMs;
}

TEST(ChartScene, EachPanelHoldsTheLinesOfItsSeries) {
    chart::History history = Rounds(30);
    const chart::Scene scene = chart::BuildScene(history, {}, 900, 700);
    ASSERT_EQ(scene.plots.size(), chart::kPanels.size());
    for (std::size_t p = 1; p < scene.plots.size(); ++p) {
        EXPECT_GE(scene.plots[p].y, scene.plots[p - 1].Bottom()) << "panels overlap";
    }
    EXPECT_LE(scene.plots.back().Bottom(), 700);
    for (std::size_t s = 0; s < chart::kSeries.size(); ++s) {
        const chart::SeriesInfo& info = chart::kSeries[s];
        const chart::Rect& plot = scene.plots[static_cast<std::size_t>(info.panel)];
        std::size_t points = 0;
        for (const chart::Stroke& stroke : scene.strokes) {
            if (stroke.key != info.key) continue;
            EXPECT_EQ(stroke.colour, info.colour);
            for (const Point& point : stroke.points) {
                ++points;
                EXPECT_GE(point.x, plot.x - 2);
                EXPECT_LE(point.x, plot.Right() + 2);
                EXPECT_GE(point.y, plot.y);
                EXPECT_LE(point.y, plot.Bottom());
            }
        }
        // The phase never answered and the frequency is garbled: no line, no zero.
        const bool drawn = info.key != "phase" && info.key != "frequency";
        EXPECT_EQ(points > 0, drawn) << info.key;
    }
    const auto hasLabel = [&](const std::string& text) {
        return std::any_of(scene.labels.begin(), scene.labels.end(),
                           [&](const chart::Label& l) { return l.text == text; });
    };
    EXPECT_TRUE(hasLabel("Live values, last 10 minutes"));
    EXPECT_TRUE(hasLabel("Vpk 325.0 V"));
    EXPECT_TRUE(hasLabel("tank 42.00 C"));
    EXPECT_TRUE(hasLabel("no values yet"));  // the phase panel
}

TEST(ChartScene, AtTwiceTheScaleEveryLengthDoubles) {
    // A window at 192 DPI: twice the pixels each way and every margin, font and line twice as
    // big, so the picture is the one of 96 DPI drawn at double size.
    const chart::History history = Rounds(30);
    const chart::Scene one = chart::BuildScene(history, {}, 900, 700);
    const chart::Scene two = chart::BuildScene(history, {}, 1800, 1400, 2);
    EXPECT_EQ(two.fontPx, 2 * one.fontPx);
    ASSERT_EQ(two.plots.size(), one.plots.size());
    for (std::size_t p = 0; p < one.plots.size(); ++p) {
        EXPECT_EQ(two.plots[p].x, 2 * one.plots[p].x);
        EXPECT_EQ(two.plots[p].y, 2 * one.plots[p].y);
        EXPECT_EQ(two.plots[p].width, 2 * one.plots[p].width);
        EXPECT_EQ(two.plots[p].height, 2 * one.plots[p].height);
    }
    ASSERT_EQ(two.strokes.size(), one.strokes.size());
    for (std::size_t i = 0; i < one.strokes.size(); ++i) {
        EXPECT_EQ(two.strokes[i].width, 2 * one.strokes[i].width) << i;
        ASSERT_EQ(two.strokes[i].points.size(), one.strokes[i].points.size()) << i;
        for (std::size_t k = 0; k < one.strokes[i].points.size(); ++k) {
            EXPECT_NEAR(two.strokes[i].points[k].x, 2 * one.strokes[i].points[k].x, 1e-9);
            EXPECT_NEAR(two.strokes[i].points[k].y, 2 * one.strokes[i].points[k].y, 1e-9);
        }
    }
    ASSERT_EQ(two.labels.size(), one.labels.size());
    for (std::size_t i = 0; i < one.labels.size(); ++i) {
        EXPECT_EQ(two.labels[i].text, one.labels[i].text);
        EXPECT_NEAR(two.labels[i].at.x, 2 * one.labels[i].at.x, 1e-9) << one.labels[i].text;
        EXPECT_NEAR(two.labels[i].at.y, 2 * one.labels[i].at.y, 1e-9) << one.labels[i].text;
    }
}

TEST(ChartScene, TheShownTimeMovesOnInSteps) {
    constexpr std::uint64_t kMin = 60000;
    chart::View last10, whole, paused;
    whole.wholeSession = true;
    paused.pausedAtMs = 12 * kMin;
    const struct {
        const chart::View& view;
        std::uint64_t nowMs;
        chart::Span shown;
    } cases[] = {
        // The last ten minutes: the end moves on a minute at a time, once past the first ten.
        {last10, 0, {0, 10 * kMin}},
        {last10, 10 * kMin, {0, 10 * kMin}},
        {last10, 10 * kMin + 1, {kMin, 11 * kMin}},
        {last10, 11 * kMin, {kMin, 11 * kMin}},
        {last10, 18 * kMin, {8 * kMin, 18 * kMin}},
        {paused, 30 * kMin, {2 * kMin, 12 * kMin}},
        // The whole session: at least a minute, its end the next step of a tenth of it or more.
        {whole, 0, {0, kMin}},
        {whole, kMin, {0, kMin}},
        {whole, kMin + 1, {0, 70000}},  // a tenth is 6 s: steps of 10 s
        {whole, 95000, {0, 100000}},
        {whole, 60 * kMin, {0, 60 * kMin}},  // a tenth is 6 min: steps of 10 min
        {whole, 60 * kMin + 1, {0, 70 * kMin}},
        {whole, 20 * 60 * kMin, {0, 20 * 60 * kMin}},  // steps of two hours
        {whole, 20 * 60 * kMin + 1, {0, 22 * 60 * kMin}},
    };
    for (const auto& c : cases) {
        const chart::Span shown = chart::ShownSpan(c.view, c.nowMs);
        EXPECT_EQ(shown.startMs, c.shown.startMs) << c.nowMs;
        EXPECT_EQ(shown.endMs, c.shown.endMs) << c.nowMs;
    }
}

TEST(ChartScene, ABuilderShowsWhatANewOneWould) {
    // A short memory, so the oldest samples go during the run.
    chart::History history(600);
    chart::SceneBuilder builder;
    chart::View view;
    double width = 900, height = 700, scale = 1;
    std::uint32_t tick = 0;
    // A round a second for 17 minutes: the tank warming and the frequency sweeping widen the
    // scales; a spike, gaps and garbled replies; a pause, the whole session once the oldest
    // samples go, a new size and scale along the way.
    for (int round = 0; round < 1020; ++round) {
        const auto text = [round](double value, const wchar_t* unit) {
            if (round % 37 == 5) return std::optional<std::wstring>();
            if (round % 53 == 7) return std::optional<std::wstring>(L"4#.#");
            return std::optional<std::wstring>(std::to_wstring(value) + unit);
        };
        const double tank = round == 400 ? 95 : 25 + round * 0.03;
        history.Add(Quantity::kTankTemp, tick, text(tank, L" C"), "T");
        history.Add(Quantity::kCurrent, tick + 200, text(0.8 + (round % 10) * 0.01, L",1.3"), "T");
        history.Add(Quantity::kFrequency, tick + 400, text(40000 + round * 2.5, L""), "T");
        tick += 1000;
        if (round == 300) view.pausedAtMs = history.NowMs() - 90000;  // paused a while back
        if (round == 330) view.pausedAtMs.reset();
        if (round == 700) view.wholeSession = true;
        if (round == 760) view.wholeSession = false;
        if (round == 700) width = 700;
        if (round == 800) {
            scale = 2;
            width *= 2;
            height *= 2;
        }
        ASSERT_EQ(builder.Build(history, view, width, height, scale),
                  chart::BuildScene(history, view, width, height, scale))
            << "round " << round;
    }
    EXPECT_GT(history.Dropped(0), 0u);
}

TEST(ChartScene, WindowWholeSessionAndPause) {
    // Ten rounds, the tank warming by a degree each; the last three fall after the pause.
    chart::History history;
    for (int r = 0; r < 10; ++r) {
        history.Add(Quantity::kTankTemp, static_cast<std::uint32_t>(r) * 120000,
                    std::to_wstring(20 + r) + L" C", "T");
    }
    const auto newest = [](const chart::Scene& scene) {
        for (const chart::Label& l : scene.labels) {
            if (l.text.starts_with("tank ")) return l.text;
        }
        return std::string();
    };
    const auto leftmost = [](const chart::Scene& scene) {
        double x = 1e9;
        for (const chart::Stroke& s : scene.strokes) {
            if (s.key == "tank_temp") x = std::min(x, s.points.front().x);
        }
        return x;
    };
    // Ten minutes back from 18:00: the rounds from 8:00 on, 8:00 on the left edge.
    const chart::Scene last10 = chart::BuildScene(history, {}, 900, 700);
    EXPECT_NEAR(leftmost(last10), last10.plots[0].x, 1e-9);
    EXPECT_EQ(newest(last10), "tank 29.00 C");
    chart::View whole;
    whole.wholeSession = true;
    const chart::Scene all = chart::BuildScene(history, whole, 900, 700);
    EXPECT_NEAR(leftmost(all), all.plots[0].x, 1e-9);  // 0:00 on the left edge
    chart::View paused;
    paused.pausedAtMs = 6 * 120000;
    EXPECT_EQ(newest(chart::BuildScene(history, paused, 900, 700)), "tank 26.00 C");
}

}  // namespace

namespace {

// The simulator's warming cycle, read through the chart's parse: the tank from 25 to 60 C and
// the frequency from 40000 to 41000 Hz, held at the end.
// Six hours of the tank's readings a round apart, with a spike and half an hour unanswered: the
// whole session's picture, drawn from buckets, draws only real readings at their own places,
// reaches every column's highest and lowest within a column, breaks at the long gap, and a
// builder that went along draws what a new one does.
TEST(ChartScene, AWholeSessionOfHoursIsDrawnFromBuckets) {
    constexpr std::uint32_t kRoundMs = 1100;
    constexpr int kRounds = 6 * 3600 * 1000 / kRoundMs;
    constexpr int kGapFrom = 10000, kGapTo = kGapFrom + 1800 * 1000 / kRoundMs;
    constexpr int kSpike = 4321;
    const auto tank = [](int r) { return r == kSpike ? 90.0 : 30 + 10 * std::sin(r / 500.0); };
    chart::History history;
    chart::SceneBuilder builder;
    chart::View whole;
    whole.wholeSession = true;
    const double width = 900, height = 700;
    std::vector<double> reading(kRounds);
    for (int r = 0; r < kRounds; ++r) {
        const bool answered = r < kGapFrom || r >= kGapTo;
        // Two hundredths of a degree, as the cleaner writes them.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f C", tank(r));
        reading[static_cast<std::size_t>(r)] = std::stod(text);
        history.Add(Quantity::kTankTemp, static_cast<std::uint32_t>(r) * kRoundMs,
                    answered
                        ? std::optional<std::wstring>(std::wstring(text, text + std::strlen(text)))
                        : std::nullopt,
                    "T");
        if (r % 997 == 0 || r == kRounds - 1) {
            ASSERT_EQ(builder.Build(history, whole, width, height),
                      chart::BuildScene(history, whole, width, height))
                << "round " << r;
        }
    }
    const chart::Scene scene = chart::BuildScene(history, whole, width, height);
    const chart::Rect& plot = scene.plots[0];
    const chart::Span span = chart::ShownSpan(whole, history.NowMs());
    ASSERT_GT(static_cast<double>(span.endMs - span.startMs) / plot.width,
              chart::Summary::kWidthsMs[0]);

    // Where each reading sits, by the scale the picture shows: its lowest and highest tick.
    double low = 1e9, high = -1e9;
    for (const chart::Label& label : scene.labels) {
        if (label.key.empty() && label.align == chart::Align::kEnd && label.at.y >= plot.y &&
            label.at.y <= plot.Bottom()) {
            low = std::min(low, std::stod(label.text));
            high = std::max(high, std::stod(label.text));
        }
    }
    const auto xOf = [&](int r) {
        return plot.x + static_cast<double>(r) * kRoundMs /
                            static_cast<double>(span.endMs - span.startMs) * plot.width;
    };
    const auto yOf = [&](double value) {
        return plot.Bottom() - (value - low) / (high - low) * plot.height;
    };
    const auto column = [&](double x) { return static_cast<long>(std::floor(x)); };
    std::map<long, std::pair<double, double>> drawn, read;  // each column's top and bottom
    int lines = 0;
    for (const chart::Stroke& stroke : scene.strokes) {
        if (stroke.key != "tank_temp") continue;
        ++lines;
        for (const chart::Point& p : stroke.points) {
            // A real reading: the round at this x, if answered, with its value at this y.
            const int r = static_cast<int>(std::lround((p.x - plot.x) / plot.width *
                                                       static_cast<double>(span.endMs) / kRoundMs));
            ASSERT_NEAR(p.x, xOf(r), 1e-6);
            ASSERT_TRUE(r < kGapFrom || r >= kGapTo) << r;
            ASSERT_NEAR(p.y, yOf(reading[static_cast<std::size_t>(r)]), 1e-6) << r;
            auto [it, fresh] = drawn.try_emplace(column(p.x), p.y, p.y);
            it->second = {std::min(it->second.first, p.y), std::max(it->second.second, p.y)};
        }
    }
    EXPECT_EQ(lines, 2);  // broken at the half hour unanswered
    for (int r = 0; r < kRounds; ++r) {
        if (r >= kGapFrom && r < kGapTo) continue;
        const double y = yOf(reading[static_cast<std::size_t>(r)]);
        auto [it, fresh] = read.try_emplace(column(xOf(r)), y, y);
        it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    }
    for (const auto& [x, extremes] : read) {
        double top = 1e9, bottom = -1e9;
        for (long near = x - 1; near <= x + 1; ++near) {
            if (auto it = drawn.find(near); it != drawn.end()) {
                top = std::min(top, it->second.first);
                bottom = std::max(bottom, it->second.second);
            }
        }
        EXPECT_LE(top, extremes.first + 1e-6) << "column " << x;
        EXPECT_GE(bottom, extremes.second - 1e-6) << "column " << x;
    }
}

TEST(ChartScene, TheTimeAxisIsNamedByTheFormOfItsLabels) {
    const struct {
        std::uint32_t lastMs;
        const char* name;
    } cases[] = {
        {10 * 60000, "time since the chart opened (m:ss)"},
        {50 * 60000, "time since the chart opened (m:ss)"},
        {61 * 60000, "time since the chart opened (h:mm:ss)"},
        {5 * 3600000, "time since the chart opened (h:mm:ss)"},
    };
    chart::View whole;
    whole.wholeSession = true;
    for (const auto& c : cases) {
        chart::History history;
        history.Add(Quantity::kTankTemp, 0, L"20 C", "T");
        history.Add(Quantity::kTankTemp, c.lastMs, L"21 C", "T");
        const chart::Scene scene = chart::BuildScene(history, whole, 900, 700);
        int named = 0;
        for (const chart::Label& label : scene.labels) {
            if (label.text.starts_with("time since")) {
                EXPECT_EQ(label.text, c.name) << c.lastMs;
                ++named;
            }
        }
        EXPECT_EQ(named, 1) << c.lastMs;
    }
}

TEST(ChartScene, LayersAreComparedApart) {
    const chart::Scene base{600,
                            400,
                            12,
                            {},
                            {{{{0, 50}, {600, 50}}, {224, 224, 224}, 1, ""},
                             {{{0, 60}, {10, 70}}, {200, 0, 0}, 2, "tank"}},
                            {{{300, 10}, "title", {}, chart::Align::kMiddle, true, ""},
                             {{510, 70}, "tank 40.00 C", {}, chart::Align::kStart, false, "tank"}}};
    chart::Scene line = base, value = base, grid = base, title = base, size = base;
    line.strokes[1].points.push_back({20, 65});
    value.labels[1].text = "tank 40.50 C";
    grid.strokes[0].points[1].x = 500;
    title.labels[0].bold = false;
    size.width = 601;
    const struct {
        const char* what;
        const chart::Scene& other;
        bool sameBackdrop, sameValues;
    } cases[] = {{"the same", base, true, true},          {"a line grew", line, true, false},
                 {"a value changed", value, true, false}, {"a grid line moved", grid, false, true},
                 {"a title changed", title, false, true}, {"another size", size, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(chart::SameLayer(base, c.other, chart::Layer::kBackdrop), c.sameBackdrop)
            << c.what;
        EXPECT_EQ(chart::SameLayer(base, c.other, chart::Layer::kValues), c.sameValues) << c.what;
        // The same answers as comparing copies of the layers.
        for (chart::Layer layer : {chart::Layer::kBackdrop, chart::Layer::kValues}) {
            EXPECT_EQ(chart::SameLayer(base, c.other, layer),
                      chart::SceneLayer(base, layer) == chart::SceneLayer(c.other, layer))
                << c.what;
        }
    }
}

// Changed areas, worked by hand: a line of width 2 reaches 3 px past its points; a newest value's
// line of text runs from 3 px (a quarter of the 12 px font) before its anchor to the right edge,
// 12 px above and below it.
TEST(ChartAreas, OnlyWhatChangedIsPaintedAgain) {
    const chart::Colour red{200, 0, 0}, blue{0, 0, 200};
    const auto line = [](std::vector<Point> points, chart::Colour colour) {
        return chart::Stroke{std::move(points), colour, 2, "s"};
    };
    const auto newest = [](double y, const std::string& text) {
        return chart::Label{{510, y}, text, {0, 0, 0}, chart::Align::kStart, false, "s"};
    };
    const auto scene = [](std::vector<chart::Stroke> strokes, std::vector<chart::Label> labels) {
        return chart::Scene{600, 400, 12, {}, std::move(strokes), std::move(labels)};
    };
    const chart::Scene base =
        scene({line({{10, 10}, {20, 20}, {30, 15}}, red), line({{10, 300}, {30, 300}}, blue)},
              {newest(100, "tank 40.00 C")});
    const struct {
        const char* what;
        chart::Scene after;
        std::vector<chart::Rect> expected;
    } cases[] = {
        {"nothing changed", base, {}},
        // From the last common point (30,15) on: the old end grown by 3, and the new segment.
        {"a line grows by a point",
         scene({line({{10, 10}, {20, 20}, {30, 15}, {40, 25}}, red), base.strokes[1]}, base.labels),
         {{27, 12, 16, 16}}},
        // The last point moved (its pixel column took a new lowest): the segment into it, the
        // join at (20,20) and both positions of the point.
        {"a line's last point moves",
         scene({line({{10, 10}, {20, 20}, {30, 18}}, red), base.strokes[1]}, base.labels),
         {{17, 12, 16, 11}}},
        {"a newest value's text changes",
         scene(base.strokes, {newest(100, "tank 40.50 C")}),
         {{507, 88, 93, 24}}},
        // Moved down by 30 px: its old and new lines of text, in the same columns, one strip.
        {"a newest value moves",
         scene(base.strokes, {newest(130, "tank 40.00 C")}),
         {{507, 88, 93, 54}}},
        // Two panels' lines grow in the same columns: one strip over both; the newest value,
        // beside them, an area of its own.
        {"two lines grow at once",
         scene({line({{10, 10}, {20, 20}, {30, 15}, {40, 25}}, red),
                line({{10, 300}, {30, 300}, {40, 302}}, blue)},
               {newest(100, "tank 40.50 C")}),
         {{27, 12, 16, 293}, {507, 88, 93, 24}}},
        // A run after a gap: all of the new line; a fractional point grown to whole pixels.
        {"a line is added",
         scene({base.strokes[0], base.strokes[1], line({{50.5, 200.25}, {60, 210}}, red)},
               base.labels),
         {{47, 197, 16, 16}}},
        // Near the picture's corner: kept inside the picture.
        {"a line at the edge",
         scene({line({{1, 1}, {20, 20}, {30, 15}}, red), base.strokes[1]}, base.labels),
         {{0, 0, 33, 23}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chart::ChangedAreas(base, c.after), c.expected) << c.what;
    }
}

TEST(ChartAreas, WithinKeepsWhatReachesTheArea) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) points.push_back({10.0 * i, 50});
    // A grid line and a title of the backdrop, which the window keeps apart, cross everything.
    const chart::Scene layer{600,
                             400,
                             12,
                             {},
                             {{{{0, 50}, {600, 50}}, {224, 224, 224}, 1, ""},
                              {points, {200, 0, 0}, 2, "near"},
                              {{{0, 300}, {90, 300}}, {0, 0, 200}, 2, "far below"}},
                             {{{300, 50}, "title", {}, chart::Align::kMiddle, false, ""},
                              {{510, 50}, "near", {}, chart::Align::kStart, false, "near"},
                              {{510, 200}, "far", {}, chart::Align::kStart, false, "far"}}};
    // x 42 to 48 reached from 39 to 51: the segments 30-40, 40-50 and 50-60.
    const chart::Scene part = chart::Within(layer, {42, 45, 6, 10});
    ASSERT_EQ(part.strokes.size(), 1u);
    EXPECT_EQ(part.strokes[0].points, (std::vector<Point>{{30, 50}, {40, 50}, {50, 50}, {60, 50}}));
    EXPECT_TRUE(part.labels.empty());
    // The strip of the newest values: no line reaches it; the label on its line of text does.
    const chart::Scene strip = chart::Within(layer, {500, 40, 100, 20});
    EXPECT_TRUE(strip.strokes.empty());
    ASSERT_EQ(strip.labels.size(), 1u);
    EXPECT_EQ(strip.labels[0].text, "near");
    // The whole picture keeps every line and newest value.
    const chart::Scene whole = chart::Within(layer, {0, 0, 600, 400});
    EXPECT_EQ(whole.strokes, (std::vector<chart::Stroke>{layer.strokes[1], layer.strokes[2]}));
    EXPECT_EQ(whole.labels, (std::vector<chart::Label>{layer.labels[1], layer.labels[2]}));
}

TEST(SimWarmingCycle, WarmsTheTankAndSweepsTheFrequency) {
    const struct {
        double fraction;
        double tank, frequency;
    } cases[] = {{0, 25, 40000}, {0.5, 42.5, 40500}, {1, 60, 41000}, {2, 60, 41000}};
    for (const auto& c : cases) {
        const sim::LiveValues values = sim::WarmingCycle(c.fraction);
        // The cleaner's 8-bit text, Latin-1 as far as these characters go.
        const auto wide = [](const std::string& text) {
            std::wstring out;
            for (unsigned char byte : text) out.push_back(byte);
            return out;
        };
        const std::wstring tank = wide(values.tankTemp);
        const std::wstring frequency = wide(values.frequency);
        ASSERT_TRUE(chart::ParseLiveText(tank)) << values.tankTemp;
        EXPECT_DOUBLE_EQ(chart::ParseLiveText(tank)->first, c.tank);
        EXPECT_DOUBLE_EQ(chart::ParseLiveText(frequency)->first, c.frequency);
    }
}

}  // namespace
