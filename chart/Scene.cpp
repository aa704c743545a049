/*
 * Turns the recorded history into a picture's geometry. Build fixes the time span and the panels,
 * widens the series' ranges by the new samples, derives the value axes from them, redraws the
 * backdrop if its Frame changed, then adds lines and newest values. The order matters: axes need
 * the ranges, and the folds need the axes and the places TakeInRanges leaves in m_series. Places
 * count from the first read, so they stay valid when the history drops old samples; place minus
 * dropped is the index in the deque. An empty key marks an item as backdrop.
 */
#include "chart/Scene.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "chart/Ticks.h"

namespace chart {

namespace {

constexpr Colour kInk{0, 0, 0};
constexpr Colour kFrame{128, 128, 128};
constexpr Colour kGrid{224, 224, 224};
// Lengths at a scale of 1 (96 DPI); the scene multiplies each by its scale.
constexpr double kFont = 12;
constexpr double kLeft = 64;       // value labels
constexpr double kRight = 120;     // newest values
constexpr double kTop = 24;        // the heading
constexpr double kTitle = 18;      // a panel's title above it
constexpr double kGap = 6;         // between panels
constexpr double kBottom = 34;     // time labels and the time axis' name
constexpr double kMinPlot = 12;    // a panel never shrinks below this
constexpr double kValueTick = 28;  // at least this far between value ticks
constexpr double kTimeTick = 70;   // at least this far between time ticks
constexpr double kLabelGap = 6;    // between a plot's edge and a label beside it
constexpr double kDash = 1.5;      // half the length of a lone sample's dash
constexpr std::uint64_t kHourMs = 3600000;

std::string Heading(const View& view) {
    // The minutes come from a whole division, so 600000 ms reads "last 10 minutes". The heading is
    // part of Frame, so pausing or resuming redraws the backdrop.
    std::string heading =
        view.wholeSession
            ? "Live values, whole session"
            : "Live values, last " + std::to_string(view.windowMs / 60000) + " minutes";
    if (view.pausedAtMs) heading += " (paused)";
    return heading;
}

// The newest value with a number, among the samples shown.
std::optional<double> Newest(const std::deque<Sample>& samples, std::uint64_t untilMs) {
    // Walks back from the newest sample. Those read after a pause began are passed over, and the
    // first one within the time shown decides alone.
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        if (it->ms > untilMs) continue;
        if (it->value) return it->value;
        return std::nullopt;  // the newest read was a gap: no value is current
    }
    return std::nullopt;
}

std::string ValueText(double value, std::string_view unit) {
    // The magnitude picks the decimals, so -1500 is treated like 1500: none from 1000 on, one from
    // 100 on, two below that.
    const double magnitude = std::abs(value);
    return FixedText(value, magnitude >= 1000  ? 0
                            : magnitude >= 100 ? 1
                                               : 2) +
           " " + std::string(unit);
}

Stroke Line(Point a, Point b, Colour colour, double width) {
    // The empty key at the end puts these lines in the backdrop layer.
    return {{a, b}, colour, width, {}};
}

// The first sample at or after `startMs`: a series is in time order, and a picture of the last
// minutes of a long session need not walk the hours before them.
std::deque<Sample>::const_iterator FirstFrom(const std::deque<Sample>& samples,
                                             std::uint64_t startMs) {
    // A binary search, which holds only while the samples are sorted by time. It gives end() when
    // all of them are earlier than `startMs`.
    return std::lower_bound(samples.begin(), samples.end(), startMs,
                            [](const Sample& sample, std::uint64_t ms) { return sample.ms < ms; });
}

}  // namespace

Span ShownSpan(const View& view, std::uint64_t nowMs) {
    const std::uint64_t now = view.pausedAtMs.value_or(nowMs);
    // Rounds up to a multiple of the step; a time already on a multiple stays. With a step of
    // 60000, 754321 becomes 780000 and 120000 stays 120000.
    const auto upTo = [now](std::uint64_t step) { return (now + step - 1) / step * step; };
    if (view.wholeSession) {
        // The session's axis starts at 0 and is at least a minute long, so the first values do not
        // stretch over the whole width and the span is never empty.
        return {0, std::max<std::uint64_t>(60000, upTo(TimeStepFrom(now / 10))), now};
    }
    // At least 1, as upTo divides by the step and a window under 10 ms would make it 0.
    const std::uint64_t step = std::max<std::uint64_t>(1, view.windowMs / 10);
    // The end is never less than the window, which keeps the unsigned subtraction below from
    // wrapping. In a 10-minute window, 2 minutes in shows 0 to 600000, and 754321 ms in shows
    // 180000 to 780000.
    const std::uint64_t end = std::max(view.windowMs, upTo(step));
    return {end - view.windowMs, end, now};
}

LineFold::LineFold(const Span& span, double low, double high, const Rect& plot, double scale)
    : m_startMs(span.startMs),
      m_endMs(span.endMs),
      m_low(low),
      m_high(high),
      m_plot(plot),
      m_scale(scale) {}

// The span's `untilMs` is left out on purpose: a later one only brings more samples and moves none
// already folded. The doubles are compared exactly, as a difference costs no more than a new fold.
bool LineFold::DrawsWith(const Span& span, double low, double high, const Rect& plot,
                         double scale) const {
    return span.startMs == m_startMs && span.endMs == m_endMs && low == m_low && high == m_high &&
           plot == m_plot && scale == m_scale;
}

void LineFold::FlushColumn(Run& run) {
    std::vector<Point>& column = run.column;
    // Up to two points are kept as they are, since reducing them would save nothing.
    if (column.size() <= 2) {
        run.points.insert(run.points.end(), column.begin(), column.end());
    } else {
        // The y axis points down, so the smallest y is the top. Heights 40, 10, 70, 30 leave 10
        // and 70. When all are equal, minmax_element gives the first and the last, so a flat
        // column keeps both its ends.
        const auto [top, bottom] = std::minmax_element(
            column.begin(), column.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
        // Iterator order is time order, so the two extremes are joined in the order they were read
        // and the line never runs backwards.
        run.points.push_back(top < bottom ? *top : *bottom);
        run.points.push_back(top < bottom ? *bottom : *top);
    }
    column.clear();
}

void LineFold::Close(Run& run, std::vector<std::vector<Point>>& lines) const {
    // The last column is still held back in the run, so it has to be flushed before the points are
    // counted.
    FlushColumn(run);
    // A polyline needs two points. A lone sample at x 100 becomes a line from 98.5 to 101.5 at a
    // scale of 1.
    if (run.points.size() == 1) {
        const double dash = kDash * m_scale;
        const Point p = run.points[0];
        run.points = {{p.x - dash, p.y}, {p.x + dash, p.y}};
    }
    // An empty run adds nothing, so several gaps in a row, or one before the first value, leave no
    // empty polylines. The clear afterwards makes the moved-from vector usable for the next run.
    if (!run.points.empty()) lines.push_back(std::move(run.points));
    run.points.clear();
}

void LineFold::Add(const Sample& sample) {
    // A gap ends the polyline, and the next value starts another, even within the same pixel
    // column.
    if (!sample.value) {
        Close(m_run, m_lines);
        return;
    }
    // Both divisors are kept from being 0: an empty span counts as 1 ms, and a scale whose ends
    // meet as 1.
    const double span = static_cast<double>(std::max<std::uint64_t>(1, m_endMs - m_startMs));
    const double range = m_high > m_low ? m_high - m_low : 1;
    // The sample must not be earlier than the start, or the unsigned difference wraps. With a span
    // of 0 to 600000 and a plot 600 wide at x 64, a sample at 150000 lands at 64 + 0.25 * 600 =
    // 214.
    const Point p{m_plot.x + static_cast<double>(sample.ms - m_startMs) / span * m_plot.width,
                  m_plot.Bottom() - (*sample.value - m_low) / range * m_plot.height};
    const long x = std::lround(std::floor(p.x));
    // A column is reduced once a sample falls in another one, so samples must come in time order.
    // The check for an empty column keeps the `columnX` of a closed run from counting.
    if (!m_run.column.empty() && x != m_run.columnX) FlushColumn(m_run);
    m_run.columnX = x;
    m_run.column.push_back(p);
}

void LineFold::Add(const Bucket& bucket) {
    // A sample without a value closes the run, which separates the bucket's line from the one
    // before it.
    if (bucket.startsWithGap) Add(Sample{});
    if (bucket.low && bucket.high) {
        // The extremes go in by time, as the sample overload expects. If one sample is both lowest
        // and highest, the times are equal and it is added once.
        const bool lowFirst = bucket.low->ms <= bucket.high->ms;
        Add(lowFirst ? *bucket.low : *bucket.high);
        if (bucket.low->ms != bucket.high->ms) Add(lowFirst ? *bucket.high : *bucket.low);
    }
    if (bucket.endsWithGap) Add(Sample{});
}

std::vector<std::vector<Point>> LineFold::Lines() const {
    // Works on copies, so the open run stays open: the next sample taken in continues the same
    // polyline instead of starting a new one, and a lone point is not turned into a dash for good.
    std::vector<std::vector<Point>> lines = m_lines;
    Run run = m_run;
    Close(run, lines);
    return lines;
}

std::vector<std::vector<Point>> Polylines(const std::deque<Sample>& samples, const Span& span,
                                          double low, double high, const Rect& plot, double scale) {
    LineFold fold(span, low, high, plot, scale);
    // Starting at the span's start keeps earlier samples out of the fold, whose time arithmetic
    // needs them gone.
    for (auto it = FirstFrom(samples, span.startMs); it != samples.end() && it->ms <= span.untilMs;
         ++it) {
        fold.Add(*it);
    }
    return fold.Lines();
}

namespace {

// Where the panels' plots go in a picture of that size, and how many value ticks fit each.
struct Panels {
    // One plot for each of kPanels, in the same order, so one index serves both.
    std::vector<Rect> plots;
    int valueTicks = 2;
};

Panels LayOutPanels(double width, double height, double scale) {
    const double top = kTop * scale, title = kTitle * scale, gap = kGap * scale,
                 minPlot = kMinPlot * scale;
    // A picture 800 wide leaves 800 - 64 - 120 = 616 for the plots at a scale of 1. In a picture
    // too small for the margins the minimum wins, and the layout is then larger than the picture.
    const double plotWidth = std::max(minPlot, width - kLeft * scale - kRight * scale);
    const double panels = static_cast<double>(kPanels.size());
    // What the heading, the time labels, the titles and the gaps leave over is shared equally
    // among the panels; there is one gap fewer than panels.
    const double plotHeight = std::max(
        minPlot, (height - top - kBottom * scale - panels * title - (panels - 1) * gap) / panels);
    Panels layout;
    // A plot 150 high has room for 150 / 28, so 5 ticks. Height and spacing both grow with the
    // scale, so a picture twice the size at a scale of 2 asks for the same number.
    layout.valueTicks = std::max(2, static_cast<int>(plotHeight / (kValueTick * scale)));
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        // Each plot starts below its own title, hence the extra title height after the panels
        // above it.
        layout.plots.push_back({kLeft * scale,
                                top + static_cast<double>(p) * (title + plotHeight + gap) + title,
                                plotWidth, plotHeight});
    }
    return layout;
}

// The height of `value` on `axis` in `plot`.
double Height(double value, const Axis& axis, const Rect& plot) {
    // Y grows downwards, so the axis' low end is at the bottom. On an axis from 0 to 50, in a plot
    // 100 high with its bottom at 200, the value 20 is at 160. The axis' ends must differ.
    return plot.Bottom() - (value - axis.low) / (axis.high - axis.low) * plot.height;
}

}  // namespace

Scene SceneBuilder::Build(const History& history, const View& view, double width, double height,
                          double scale) {
    const Span span = ShownSpan(view, history.NowMs());
    const Panels panels = LayOutPanels(width, height, scale);
    TakeInRanges(history, span);
    // Set only after TakeInRanges, which compares the new span with the last scene's to tell
    // whether its state still holds.
    m_span = span;

    Frame frame{width,
                height,
                scale,
                Heading(view),
                span.startMs,
                span.endMs,
                PanelAxes(panels.valueTicks)};
    // The plots need no comparing of their own: they follow from the width, height and scale held
    // in the frame. A new value that widens an axis changes the frame too.
    if (!m_frame || !(*m_frame == frame)) {
        DrawBackdrop(frame, panels.plots);
        m_frame = std::move(frame);
    }

    // The scene starts as a copy of the backdrop, and the values are appended, so a painter going
    // in order draws them on top.
    Scene scene{width, height, kFont * scale, panels.plots, m_backdropStrokes, m_backdropLabels};
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        // AddPanelValues dereferences the panel's axis, so a panel without values must be skipped
        // here.
        if (m_frame->axes[p]) AddPanelValues(scene, history, span, p);
    }
    return scene;
}

// Each series' range over the samples shown: taken on from where the last scene left off while
// the span starts where it did and none of its samples has gone; afresh otherwise.
void SceneBuilder::TakeInRanges(const History& history, const Span& span) {
    for (std::size_t s = 0; s < kSeries.size(); ++s) {
        const std::deque<Sample>& samples = history.Series(s);
        const std::uint64_t dropped = history.Dropped(s);
        SeriesState& state = m_series[s];
        const auto widen = [&state](const std::optional<Sample>& sample) {
            // A gap has no value and leaves the range alone. The first value sets both ends, so
            // `low` and `high` are always set together.
            if (!sample || !sample->value) return;
            state.low = std::min(state.low.value_or(*sample->value), *sample->value);
            state.high = std::max(state.high.value_or(*sample->value), *sample->value);
        };
        // A range can be widened but not narrowed, so it starts again when samples leave it: the
        // start moved, the time shown went back, or the history dropped some. With `first` at 500,
        // 500 dropped samples change nothing, while 501 do.
        if (!m_span || m_span->startMs != span.startMs || span.untilMs < m_span->untilMs ||
            dropped > state.first) {
            // This discards the series' fold as well, which holds the same samples.
            state = {};
            state.first = dropped + static_cast<std::uint64_t>(FirstFrom(samples, span.startMs) -
                                                               samples.begin());
            state.next = state.first;
            // Whole hours within the span are read from the widest buckets.
            const auto [begin, end] = history.Summaries(s).Within(Summary::kWidthsMs.size() - 1,
                                                                  state.first, span.untilMs);
            // Samples ahead of the first whole bucket are read one by one, then each bucket gives
            // its two extremes, and reading goes on at the place after the last bucket. Without a
            // bucket, the loop below reads everything.
            if (begin != end) {
                for (; state.next < begin->first; ++state.next)
                    widen(samples[state.next - dropped]);
                for (auto bucket = begin; bucket != end; ++bucket) {
                    widen(bucket->low);
                    widen(bucket->high);
                }
                state.next = std::prev(end)->end;
            }
        }
        // `next` is at least `first`, and `first` at least `dropped` after the check above, so the
        // difference cannot wrap.
        for (; state.next - dropped < samples.size(); ++state.next) {
            const Sample& sample = samples[state.next - dropped];
            // Samples read after a pause began are not skipped for good: `next` stays at the first
            // of them, and a later picture takes them in.
            if (sample.ms > span.untilMs) break;
            widen(sample);
        }
    }
}

std::vector<std::optional<Axis>> SceneBuilder::PanelAxes(int valueTicks) const {
    std::vector<std::optional<Axis>> axes;
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        std::optional<double> low, high;
        for (std::size_t s = 0; s < kSeries.size(); ++s) {
            // A series without a value yet has no range and must not count. Testing `low` is
            // enough, since both ends are set together.
            if (kSeries[s].panel != static_cast<int>(p) || !m_series[s].low) continue;
            // Series of one panel share a scale: ranges of 3 to 8 and 5 to 12 make an axis for 3
            // to 12.
            low = std::min(low.value_or(*m_series[s].low), *m_series[s].low);
            high = std::max(high.value_or(*m_series[s].high), *m_series[s].high);
        }
        axes.push_back(low ? std::optional<Axis>(ValueAxis(*low, *high, valueTicks))
                           : std::nullopt);
    }
    return axes;
}

void SceneBuilder::DrawBackdrop(const Frame& frame, const std::vector<Rect>& plots) {
    const double scale = frame.scale, title = kTitle * scale, labelGap = kLabelGap * scale,
                 thin = scale;
    // The lists outlive the scene, so the last backdrop has to go before the new one is added.
    m_backdropStrokes.clear();
    m_backdropLabels.clear();
    const Rect& last = plots.back();
    // The ticks are computed once for all panels, so the grid lines stand above each other. A plot
    // 616 wide asks for 616 / 70, so 8 of them.
    const std::vector<std::uint64_t> timeTicks =
        TimeTicks(frame.startMs, frame.endMs,
                  std::max(2, static_cast<int>(last.width / (kTimeTick * scale))));
    const double spanMs = static_cast<double>(frame.endMs - frame.startMs);
    const auto timeX = [&](const Rect& plot, std::uint64_t t) {
        return plot.x + static_cast<double>(t - frame.startMs) / spanMs * plot.width;
    };
    const auto label = [this](Point at, std::string text, Colour colour, Align align, bool bold) {
        m_backdropLabels.push_back({at, std::move(text), colour, align, bold, {}});
    };

    label({kLeft * scale, kTop * scale / 2}, frame.heading, kInk, Align::kStart, true);
    // Kept apart while the panels are gone through, so that at the end the grid goes in first and
    // no grid line is painted over a frame.
    std::vector<Stroke> frames, grid;
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        const Rect& plot = plots[p];
        label({plot.x, plot.y - title / 2},
              std::string(kPanels[p].title) + " (" + std::string(kPanels[p].unit) + ")", kInk,
              Align::kStart, true);
        // The first corner is repeated at the end, because a stroke is an open polyline and would
        // otherwise lack its left side.
        frames.push_back({{{plot.x, plot.y},
                           {plot.Right(), plot.y},
                           {plot.Right(), plot.Bottom()},
                           {plot.x, plot.Bottom()},
                           {plot.x, plot.y}},
                          kFrame,
                          thin,
                          {}});
        for (std::uint64_t t : timeTicks) {
            grid.push_back(
                Line({timeX(plot, t), plot.y}, {timeX(plot, t), plot.Bottom()}, kGrid, thin));
        }
        const std::optional<Axis>& axis = frame.axes[p];
        // Without an axis there are no value ticks to place, but the frame and the time grid are
        // already in.
        if (!axis) {
            label({plot.x + plot.width / 2, plot.y + plot.height / 2}, "no values yet", kFrame,
                  Align::kMiddle, false);
            continue;
        }
        for (double tick : axis->ticks) {
            const double y = Height(tick, *axis, plot);
            grid.push_back(Line({plot.x, y}, {plot.Right(), y}, kGrid, thin));
            label({plot.x - labelGap, y}, ValueLabel(tick, axis->step), kInk, Align::kEnd, false);
        }
    }
    // Time labels under the last panel.
    for (std::uint64_t t : timeTicks) {
        label({timeX(last, t), last.Bottom() + 10 * scale}, TimeLabel(t), kInk, Align::kMiddle,
              false);
    }
    // The axis is named by the form of its labels, which gain the hours from an hour on.
    const bool hours = !timeTicks.empty() && timeTicks.back() >= kHourMs;
    label({last.x + last.width / 2, last.Bottom() + 25 * scale},
          hours ? "time since the chart opened (h:mm:ss)" : "time since the chart opened (m:ss)",
          kInk, Align::kMiddle, false);
    for (auto* group : {&grid, &frames}) {
        for (Stroke& stroke : *group) m_backdropStrokes.push_back(std::move(stroke));
    }
}

void SceneBuilder::AddPanelValues(Scene& scene, const History& history, const Span& span,
                                  std::size_t panel) {
    const double scale = m_frame->scale;
    const Axis& axis = *m_frame->axes[panel];
    const Rect& plot = scene.plots[panel];
    // Each series' line, and its newest value beside the panel's right edge, the labels kept a
    // line apart.
    std::vector<Label> newest;
    for (std::size_t s = 0; s < kSeries.size(); ++s) {
        const SeriesInfo& info = kSeries[s];
        if (info.panel != static_cast<int>(panel)) continue;
        // The series' key on each stroke is what puts it in the values layer.
        for (std::vector<Point>& points : SeriesLines(s, history, span, axis, plot)) {
            scene.strokes.push_back(
                {std::move(points), info.colour, 2 * scale, std::string(info.key)});
        }
        // After a gap the series has no label, though its earlier line is still drawn.
        if (const std::optional<double> value = Newest(history.Series(s), span.untilMs)) {
            newest.push_back({{plot.Right() + kLabelGap * scale, Height(*value, axis, plot)},
                              std::string(info.name) + " " + ValueText(*value, kPanels[panel].unit),
                              info.colour,
                              Align::kStart,
                              false,
                              std::string(info.key)});
        }
    }
    // The sort comes first because the loop below compares a label only with the one just above
    // it.
    std::sort(newest.begin(), newest.end(),
              [](const Label& a, const Label& b) { return a.at.y < b.at.y; });
    for (std::size_t i = 1; i < newest.size(); ++i) {
        // Labels are moved down only, and a move carries on to the next: at a scale of 1, heights
        // 100, 105 and 108 become 100, 114 and 128.
        newest[i].at.y = std::max(newest[i].at.y, newest[i - 1].at.y + kFont * scale + 2 * scale);
    }
    for (Label& label : newest) scene.labels.push_back(std::move(label));
}

std::vector<std::vector<Point>> SceneBuilder::SeriesLines(std::size_t s, const History& history,
                                                          const Span& span, const Axis& axis,
                                                          const Rect& plot) {
    const std::deque<Sample>& samples = history.Series(s);
    const std::uint64_t dropped = history.Dropped(s);
    const double scale = m_frame->scale;
    SeriesState& state = m_series[s];
    // The range state may live on while the fold does not, for example when a new value widens the
    // axis: then the points move, and the samples are folded again from `first`.
    if (!state.fold || !state.fold->DrawsWith(span, axis.low, axis.high, plot, scale)) {
        state.fold.emplace(span, axis.low, axis.high, plot, scale);
        state.folded = state.first;
        // Chosen by the time a pixel covers: 600000 ms on 616 pixels is about 974 ms. It depends
        // on the span's length and the plot's width alone, both checked by DrawsWith, so it stays
        // right as long as the fold does.
        state.level =
            Summary::LevelFor(static_cast<double>(span.endMs - span.startMs) / plot.width);
    }
    if (!state.level) {
        // Goes as far as TakeInRanges came for this picture, so the line and the range cover the
        // same samples.
        for (; state.folded < state.next; ++state.folded) {
            state.fold->Add(samples[state.folded - dropped]);
        }
        return state.fold->Lines();
    }
    // The finished buckets go into the fold for good, the samples after them into a copy: the
    // next picture takes them as a bucket once theirs is finished.
    const auto [begin, end] = history.Summaries(s).Within(*state.level, state.folded, span.untilMs);
    // Samples ahead of the first bucket go in singly, so nothing is left out between `folded` and
    // the bucket's start. Then `folded` moves past the last bucket, and no sample enters twice.
    if (begin != end) {
        for (; state.folded < begin->first; ++state.folded) {
            state.fold->Add(samples[state.folded - dropped]);
        }
        for (auto bucket = begin; bucket != end; ++bucket) state.fold->Add(*bucket);
        state.folded = std::prev(end)->end;
    }
    // Put into the kept fold, these samples would be drawn a second time with their bucket.
    // `folded` stays where it is for the same reason.
    LineFold withNewest = *state.fold;
    for (std::uint64_t place = state.folded; place < state.next; ++place) {
        withNewest.Add(samples[place - dropped]);
    }
    return withNewest.Lines();
}

Scene BuildScene(const History& history, const View& view, double width, double height,
                 double scale) {
    // A new builder has no earlier span, frame or folds, so everything is computed from the
    // history.
    return SceneBuilder().Build(history, view, width, height, scale);
}

Scene SceneLayer(const Scene& scene, Layer layer) {
    const bool values = layer == Layer::kValues;
    Scene part{scene.width, scene.height, scene.fontPx, scene.plots, {}, {}};
    for (const Stroke& stroke : scene.strokes) {
        // Keeps items with a key for the values layer and those without one for the backdrop, so
        // each item belongs to exactly one layer and order is kept.
        if (stroke.key.empty() != values) part.strokes.push_back(stroke);
    }
    for (const Label& label : scene.labels) {
        if (label.key.empty() != values) part.labels.push_back(label);
    }
    return part;
}

namespace {

// The items of one layer of `a` and `b`, in order, are equal.
template <typename Item>
bool SameItems(const std::vector<Item>& a, const std::vector<Item>& b, bool values) {
    auto i = a.begin(), j = b.begin();
    // Each cursor skips the other layer's items by itself, so the two lists may hold different
    // numbers of those and still match.
    for (;;) {
        while (i != a.end() && i->key.empty() == values) ++i;
        while (j != b.end() && j->key.empty() == values) ++j;
        // When one list runs out, the layers are equal only if the other has run out too; a
        // further item there is a difference.
        if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
        if (!(*i == *j)) return false;
        ++i;
        ++j;
    }
}

}  // namespace

bool SameLayer(const Scene& a, const Scene& b, Layer layer) {
    const bool values = layer == Layer::kValues;
    // Size, font and plots count for both layers, and the short comparisons come first, so a
    // changed layout is found before any stroke is compared.
    return a.width == b.width && a.height == b.height && a.fontPx == b.fontPx &&
           a.plots == b.plots && SameItems(a.strokes, b.strokes, values) &&
           SameItems(a.labels, b.labels, values);
}

}  // namespace chart
