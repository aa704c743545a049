#include "chart/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/Ticks.h"

namespace chart {

namespace {

constexpr Colour kInk{0, 0, 0};
constexpr Colour kFrame{128, 128, 128};
constexpr Colour kGrid{224, 224, 224};
constexpr double kFont = 12;
constexpr double kLeft = 64;     // value labels
constexpr double kRight = 120;   // newest values
constexpr double kTop = 24;      // the heading
constexpr double kTitle = 18;    // a panel's title above it
constexpr double kGap = 6;       // between panels
constexpr double kBottom = 34;   // time labels and the time axis' name
constexpr double kMinPlot = 12;  // a panel never shrinks below this

std::string Heading(const View& view) {
    std::string heading =
        view.wholeSession
            ? "Live values, whole session"
            : "Live values, last " + std::to_string(view.windowMs / 60000) + " minutes";
    if (view.pausedAtMs) heading += " (paused)";
    return heading;
}

// The newest value with a number, among the samples shown.
std::optional<double> Newest(const std::deque<Sample>& samples, std::uint64_t endMs) {
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        if (it->ms > endMs) continue;
        if (it->value) return it->value;
        return std::nullopt;  // the newest read was a gap: no value is current
    }
    return std::nullopt;
}

std::string ValueText(double value, std::string_view unit) {
    char text[48];
    const double magnitude = std::abs(value);
    std::snprintf(text, sizeof text, "%.*f",
                  magnitude >= 1000  ? 0
                  : magnitude >= 100 ? 1
                                     : 2,
                  value);
    return std::string(text) + " " + std::string(unit);
}

Stroke Line(Point a, Point b, Colour colour) {
    return {{a, b}, colour, 1, {}};
}

}  // namespace

std::vector<std::vector<Point>> Polylines(const std::deque<Sample>& samples, std::uint64_t startMs,
                                          std::uint64_t endMs, double low, double high,
                                          const Rect& plot) {
    std::vector<std::vector<Point>> lines;
    const double span = static_cast<double>(std::max<std::uint64_t>(1, endMs - startMs));
    const double range = high > low ? high - low : 1;
    std::vector<Point> run;
    // The points of one pixel column, kept as its highest and lowest in time order.
    std::vector<Point> column;
    long columnX = 0;
    const auto flushColumn = [&] {
        if (column.size() <= 2) {
            run.insert(run.end(), column.begin(), column.end());
        } else {
            const auto [top, bottom] =
                std::minmax_element(column.begin(), column.end(),
                                    [](const Point& a, const Point& b) { return a.y < b.y; });
            run.push_back(top < bottom ? *top : *bottom);
            run.push_back(top < bottom ? *bottom : *top);
        }
        column.clear();
    };
    const auto closeRun = [&] {
        flushColumn();
        if (run.size() == 1) run = {{run[0].x - 1.5, run[0].y}, {run[0].x + 1.5, run[0].y}};
        if (!run.empty()) lines.push_back(std::move(run));
        run.clear();
    };
    for (const Sample& sample : samples) {
        if (sample.ms < startMs || sample.ms > endMs) continue;
        if (!sample.value) {
            closeRun();
            continue;
        }
        const Point p{plot.x + static_cast<double>(sample.ms - startMs) / span * plot.width,
                      plot.Bottom() - (*sample.value - low) / range * plot.height};
        const long x = std::lround(std::floor(p.x));
        if (!column.empty() && x != columnX) flushColumn();
        columnX = x;
        column.push_back(p);
    }
    closeRun();
    return lines;
}

Scene BuildScene(const History& history, const View& view, double width, double height) {
    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.fontPx = kFont;

    const std::uint64_t now = view.pausedAtMs.value_or(history.NowMs());
    std::uint64_t start = 0;
    std::uint64_t end = std::max<std::uint64_t>(now, 60000);
    if (!view.wholeSession) {
        end = std::max(now, view.windowMs);
        start = end - view.windowMs;
    }

    const double plotWidth = std::max(kMinPlot, width - kLeft - kRight);
    const double panels = static_cast<double>(kPanels.size());
    const double plotHeight = std::max(
        kMinPlot, (height - kTop - kBottom - panels * kTitle - (panels - 1) * kGap) / panels);
    const int valueTicks = std::max(2, static_cast<int>(plotHeight / 28));
    const std::vector<std::uint64_t> timeTicks =
        TimeTicks(start, end, std::max(2, static_cast<int>(plotWidth / 70)));
    const double span = static_cast<double>(end - start);

    scene.labels.push_back({{kLeft, kTop / 2}, Heading(view), kInk, Align::kStart, true});

    std::vector<Stroke> frames, grid, values;
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        const Rect plot{kLeft,
                        kTop + static_cast<double>(p) * (kTitle + plotHeight + kGap) + kTitle,
                        plotWidth, plotHeight};
        scene.plots.push_back(plot);
        scene.labels.push_back(
            {{plot.x, plot.y - kTitle / 2},
             std::string(kPanels[p].title) + " (" + std::string(kPanels[p].unit) + ")",
             kInk,
             Align::kStart,
             true});

        // The scale: every value of the panel's series that is shown.
        std::optional<double> low, high;
        for (std::size_t s = 0; s < kSeries.size(); ++s) {
            if (kSeries[s].panel != static_cast<int>(p)) continue;
            for (const Sample& sample : history.Series(s)) {
                if (!sample.value || sample.ms < start || sample.ms > end) continue;
                low = std::min(low.value_or(*sample.value), *sample.value);
                high = std::max(high.value_or(*sample.value), *sample.value);
            }
        }

        frames.push_back({{{plot.x, plot.y},
                           {plot.Right(), plot.y},
                           {plot.Right(), plot.Bottom()},
                           {plot.x, plot.Bottom()},
                           {plot.x, plot.y}},
                          kFrame,
                          1,
                          {}});
        for (std::uint64_t t : timeTicks) {
            const double x = plot.x + static_cast<double>(t - start) / span * plot.width;
            grid.push_back(Line({x, plot.y}, {x, plot.Bottom()}, kGrid));
        }
        if (!low) {
            scene.labels.push_back({{plot.x + plot.width / 2, plot.y + plot.height / 2},
                                    "no values yet",
                                    kFrame,
                                    Align::kMiddle,
                                    false});
            continue;
        }
        const Axis axis = ValueAxis(*low, *high, valueTicks);
        for (double tick : axis.ticks) {
            const double y =
                plot.Bottom() - (tick - axis.low) / (axis.high - axis.low) * plot.height;
            grid.push_back(Line({plot.x, y}, {plot.Right(), y}, kGrid));
            scene.labels.push_back(
                {{plot.x - 6, y}, ValueLabel(tick, axis.step), kInk, Align::kEnd, false});
        }

        // Each series' line, and its newest value beside the panel's right edge, the labels
        // kept a line apart.
        std::vector<Label> newest;
        for (std::size_t s = 0; s < kSeries.size(); ++s) {
            const SeriesInfo& info = kSeries[s];
            if (info.panel != static_cast<int>(p)) continue;
            for (std::vector<Point>& points :
                 Polylines(history.Series(s), start, end, axis.low, axis.high, plot)) {
                values.push_back({std::move(points), info.colour, 2, std::string(info.key)});
            }
            if (const std::optional<double> value = Newest(history.Series(s), end)) {
                const double y =
                    plot.Bottom() - (*value - axis.low) / (axis.high - axis.low) * plot.height;
                newest.push_back({{plot.Right() + 6, y},
                                  std::string(info.name) + " " + ValueText(*value, kPanels[p].unit),
                                  info.colour,
                                  Align::kStart,
                                  false});
            }
        }
        std::sort(newest.begin(), newest.end(),
                  [](const Label& a, const Label& b) { return a.at.y < b.at.y; });
        for (std::size_t i = 1; i < newest.size(); ++i) {
            newest[i].at.y = std::max(newest[i].at.y, newest[i - 1].at.y + kFont + 2);
        }
        for (Label& label : newest) scene.labels.push_back(std::move(label));
    }

    // Time labels under the last panel.
    const Rect& last = scene.plots.back();
    for (std::uint64_t t : timeTicks) {
        const double x = last.x + static_cast<double>(t - start) / span * last.width;
        scene.labels.push_back(
            {{x, last.Bottom() + 10}, TimeLabel(t), kInk, Align::kMiddle, false});
    }
    scene.labels.push_back({{last.x + last.width / 2, last.Bottom() + 25},
                            "time since the chart opened (m:ss)",
                            kInk,
                            Align::kMiddle,
                            false});

    for (auto* group : {&grid, &frames, &values}) {
        for (Stroke& stroke : *group) scene.strokes.push_back(std::move(stroke));
    }
    return scene;
}

}  // namespace chart
