// The chart as geometry: every line, polyline and label in pixels, computed once here so the Qt
// window, the Win32 window and the SVG file show the same picture. A painter fills the
// background white and draws the strokes in order, then the texts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "chart/History.h"
#include "chart/Series.h"
#include "chart/Ticks.h"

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

// The time a picture shows, in milliseconds since the chart opened: its time axis runs from
// `startMs` to `endMs`, and it shows the values read up to `untilMs`, now or the pause.
struct Span {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::uint64_t untilMs = 0;
    bool operator==(const Span&) const = default;
};

// The window's last minutes, or the whole session, up to `nowMs` (or the pause). The end moves
// on in steps, a tenth of the window or about a tenth of the session, not with every value: in
// between, the axes and the grid stay where they are, and a window paints only the lines' new
// ends rather than the whole picture each time.
Span ShownSpan(const View& view, std::uint64_t nowMs);

// Turns a series' samples, taken in one at a time in time order, into the polylines that draw
// them at their times on the span's time axis in `plot`, with the value scale [low, high]: one
// polyline per run of samples without a gap. A lone sample becomes a short dash, so it shows. More
// samples than the plot has pixel columns keep only each column's lowest and highest.
class LineFold {
  public:
    LineFold(const Span& span, double low, double high, const Rect& plot, double scale);

    // Whether it draws with these: a fold made for others draws its samples elsewhere.
    bool DrawsWith(const Span& span, double low, double high, const Rect& plot, double scale) const;
    void Add(const Sample& sample);
    // A bucket's samples as a pixel column at least as wide as the bucket shows them.
    void Add(const Bucket& bucket);
    // The polylines of the samples taken in so far.
    std::vector<std::vector<Point>> Lines() const;

  private:
    // The polyline being drawn: its points, and those of its last pixel column.
    struct Run {
        std::vector<Point> points;
        std::vector<Point> column;
        long columnX = 0;
    };
    static void FlushColumn(Run& run);
    // Ends the run as a polyline of `lines`.
    void Close(Run& run, std::vector<std::vector<Point>>& lines) const;

    std::uint64_t m_startMs, m_endMs;  // the time axis; the fold draws whatever it is given
    double m_low, m_high;
    Rect m_plot;
    double m_scale;
    std::vector<std::vector<Point>> m_lines;
    Run m_run;
};

// The polylines of the samples within the span (a fold of them all).
std::vector<std::vector<Point>> Polylines(const std::deque<Sample>& samples, const Span& span,
                                          double low, double high, const Rect& plot,
                                          double scale = 1);

// Builds a window's scenes one after another. It keeps what the last one computed and reuses
// it: the backdrop while the axes stay, and each line's points and its series' range up to its
// newest sample while the time shown and the value scale stay. So a picture costs what came
// since the last, not the whole window's samples, and shows what a new builder would. Where a
// pixel column spans more than the narrowest bucket, the lines and ranges are drawn from the
// history's buckets, so that a picture built afresh costs about the same after days as after an
// hour.
class SceneBuilder {
  public:
    // `scale` multiplies every length the chart lays out (margins, fonts, line widths): a window
    // at 192 DPI gives 2, so it shows the picture of 96 DPI at the display's size.
    Scene Build(const History& history, const View& view, double width, double height,
                double scale = 1);

  private:
    // What the last scene took in of a series, by place since the first read.
    struct SeriesState {
        std::uint64_t first = 0;  // the first sample at or after the span's start
        std::uint64_t next = 0;   // the first not taken in
        std::optional<double> low, high;
        std::optional<LineFold> fold;
        std::uint64_t folded = 0;  // the first the fold has not taken in
        // Set when the fold takes buckets of this level: it then holds the finished buckets,
        // and each picture adds the newest samples to a copy of it, as a new builder would.
        std::optional<std::size_t> level;
    };
    // All the backdrop is drawn from.
    struct Frame {
        double width = 0, height = 0, scale = 0;
        std::string heading;
        std::uint64_t startMs = 0, endMs = 0;
        std::vector<std::optional<Axis>> axes;  // by panel; none without values
        bool operator==(const Frame&) const = default;
    };

    void TakeInRanges(const History& history, const Span& span);
    // Each panel's value axis over its series' ranges; none without values.
    std::vector<std::optional<Axis>> PanelAxes(int valueTicks) const;
    void DrawBackdrop(const Frame& frame, const std::vector<Rect>& plots);
    // A panel's lines of values and newest values, over the backdrop.
    void AddPanelValues(Scene& scene, const History& history, const Span& span, std::size_t panel);
    // A series' polylines, folded on from where the last scene left off.
    std::vector<std::vector<Point>> SeriesLines(std::size_t s, const History& history,
                                                const Span& span, const Axis& axis,
                                                const Rect& plot);

    std::optional<Span> m_span;
    std::array<SeriesState, kSeries.size()> m_series;
    std::optional<Frame> m_frame;
    std::vector<Stroke> m_backdropStrokes;
    std::vector<Label> m_backdropLabels;
};

// One scene, built afresh.
Scene BuildScene(const History& history, const View& view, double width, double height,
                 double scale = 1);

}  // namespace chart
