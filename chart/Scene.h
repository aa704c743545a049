// The chart as geometry: every line, polyline and label in pixels, computed once here so the Qt
// window, the Win32 window and the SVG file show the same picture. A painter fills the
// background white and draws the strokes in order, then the texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/History.h"
#include "chart/Series.h"

namespace chart {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

struct Stroke {
    std::vector<Point> points;  // an open polyline of at least two points
    Colour colour;
    double width = 1;
    std::string key;  // the series a line of values belongs to; empty for frames and grid
    bool operator==(const Stroke&) const = default;
};

enum class Align { kStart, kMiddle, kEnd };

// A line of text centred vertically on `at.y`; `at.x` is its start, middle or end.
struct Label {
    Point at;
    std::string text;  // UTF-8
    Colour colour;
    Align align = Align::kStart;
    bool bold = false;
    std::string key;  // the series whose newest value it gives; empty for the other labels
    bool operator==(const Label&) const = default;
};

struct Scene {
    double width = 0;
    double height = 0;
    double fontPx = 12;
    std::vector<Rect> plots;  // one per panel
    std::vector<Stroke> strokes;
    std::vector<Label> labels;
    bool operator==(const Scene&) const = default;
};

// A scene's two layers: the backdrop (frames, grid, ticks, titles), which stays from one picture
// to the next while the axes stay, and the series' lines and newest values. Drawn in this order
// they give the scene's picture, as no line of values crosses a label.
enum class Layer { kBackdrop, kValues };
Scene SceneLayer(const Scene& scene, Layer layer);
// Whether two scenes of one size have the same layer, without copying either.
bool SameLayer(const Scene& a, const Scene& b, Layer layer);

// What part of the history to show.
struct View {
    bool wholeSession = false;
    std::uint64_t windowMs = 10 * 60 * 1000;
    // Set while paused: the time shown last when the pause began.
    std::optional<std::uint64_t> pausedAtMs;
};

// The time a picture shows, in milliseconds since the chart opened.
struct Span {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    bool operator==(const Span&) const = default;
};

// The window's last minutes, or the whole session, up to `nowMs` (or the pause). The end moves
// on in steps, a tenth of the window or about a tenth of the session, not with every value: in
// between, the axes and the grid stay where they are, and a window paints only the lines' new
// ends rather than the whole picture once a second.
Span ShownSpan(const View& view, std::uint64_t nowMs);

// `scale` multiplies every length the chart lays out (margins, fonts, line widths): a window at
// 192 DPI gives 2, so it shows the picture of 96 DPI at the display's size.
Scene BuildScene(const History& history, const View& view, double width, double height,
                 double scale = 1);

// The samples within [startMs, endMs] of a series in time order, drawn in `plot` with the value
// scale [low, high]: one polyline per run of samples without a gap. A lone sample becomes a short
// dash, so it shows. More samples than the plot has pixel columns keep only each column's lowest
// and highest.
std::vector<std::vector<Point>> Polylines(const std::deque<Sample>& samples, std::uint64_t startMs,
                                          std::uint64_t endMs, double low, double high,
                                          const Rect& plot, double scale = 1);

}  // namespace chart
