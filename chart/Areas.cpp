#include "chart/Areas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace chart {

namespace {

// How far past its points a line's pixels may reach: half its width, its joins, smoothing.
double Reach(const Stroke& stroke) {
    return stroke.width + 1;
}

// The points from `from` on, grown by the line's reach.
Rect Bounds(const Stroke& stroke, std::size_t from) {
    if (from >= stroke.points.size()) return {};
    double left = stroke.points[from].x, right = left;
    double top = stroke.points[from].y, bottom = top;
    for (std::size_t i = from + 1; i < stroke.points.size(); ++i) {
        left = std::min(left, stroke.points[i].x);
        right = std::max(right, stroke.points[i].x);
        top = std::min(top, stroke.points[i].y);
        bottom = std::max(bottom, stroke.points[i].y);
    }
    const double reach = Reach(stroke);
    return {left - reach, top - reach, right - left + 2 * reach, bottom - top + 2 * reach};
}

// A label's line of text: its text may run from its anchor to the picture's edge on the side it
// is aligned away from (its width depends on the font the window draws with).
Rect Bounds(const Label& label, const Scene& scene) {
    const double lead = scene.fontPx / 4;  // a glyph may start a little before its origin
    double left = 0, right = scene.width;
    if (label.align == Align::kStart) left = label.at.x - lead;
    if (label.align == Align::kEnd) right = label.at.x + lead;
    return {left, label.at.y - scene.fontPx, right - left, 2 * scene.fontPx};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x <= b.Right() && b.x <= a.Right() && a.y <= b.Bottom() && b.y <= a.Bottom();
}

Rect Union(const Rect& a, const Rect& b) {
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.Right(), b.Right()) - left,
            std::max(a.Bottom(), b.Bottom()) - top};
}

}  // namespace

std::vector<Rect> ChangedAreas(const Scene& before, const Scene& after) {
    std::vector<Rect> areas;
    const std::size_t strokes = std::max(before.strokes.size(), after.strokes.size());
    for (std::size_t i = 0; i < strokes; ++i) {
        const Stroke* old = i < before.strokes.size() ? &before.strokes[i] : nullptr;
        const Stroke* now = i < after.strokes.size() ? &after.strokes[i] : nullptr;
        if (old != nullptr && now != nullptr && old->key == now->key &&
            old->colour == now->colour && old->width == now->width) {
            const std::size_t common = std::min(old->points.size(), now->points.size());
            std::size_t same = 0;
            while (same < common && old->points[same] == now->points[same]) ++same;
            if (same == common && old->points.size() == now->points.size()) continue;
            // The segment into the first changed point and the join before it change too.
            const std::size_t from = same == 0 ? 0 : same - 1;
            areas.push_back(Bounds(*old, from));
            areas.push_back(Bounds(*now, from));
            continue;
        }
        if (old != nullptr) areas.push_back(Bounds(*old, 0));
        if (now != nullptr) areas.push_back(Bounds(*now, 0));
    }
    const std::size_t labels = std::max(before.labels.size(), after.labels.size());
    for (std::size_t i = 0; i < labels; ++i) {
        const Label* old = i < before.labels.size() ? &before.labels[i] : nullptr;
        const Label* now = i < after.labels.size() ? &after.labels[i] : nullptr;
        if (old != nullptr && now != nullptr && *old == *now) continue;
        if (old != nullptr) areas.push_back(Bounds(*old, before));
        if (now != nullptr) areas.push_back(Bounds(*now, after));
    }

    // Whole pixels inside the picture.
    std::vector<Rect> kept;
    for (const Rect& area : areas) {
        const double left = std::max(0.0, std::floor(area.x));
        const double top = std::max(0.0, std::floor(area.y));
        const double right = std::min(after.width, std::ceil(area.Right()));
        const double bottom = std::min(after.height, std::ceil(area.Bottom()));
        if (right > left && bottom > top) kept.push_back({left, top, right - left, bottom - top});
    }
    // Merged until no two share a pixel column: each pixel is painted once, and the lines of all
    // panels, which grow at the same time, make one strip rather than an area each, which a
    // window paints with a fraction of the calls.
    const auto shareColumns = [](const Rect& a, const Rect& b) {
        return a.x < b.Right() && b.x < a.Right();
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < kept.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < kept.size() && !merged; ++j) {
                if (!shareColumns(kept[i], kept[j])) continue;
                kept[i] = Union(kept[i], kept[j]);
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    return kept;
}

Scene Within(const Scene& scene, const Rect& area) {
    Scene part{scene.width, scene.height, scene.fontPx, scene.plots, {}, {}};
    const auto byX = [](const Point& p, double x) { return p.x < x; };
    for (const Stroke& stroke : scene.strokes) {
        const std::vector<Point>& points = stroke.points;
        if (stroke.key.empty() || points.size() < 2) continue;
        const double reach = Reach(stroke);
        // Segment i runs from point i to point i + 1: from the last one ending before the area's
        // reach to the first one starting past it.
        const auto end = std::lower_bound(points.begin() + 1, points.end(), area.x - reach, byX);
        const std::size_t first = static_cast<std::size_t>(end - points.begin()) - 1;
        const auto past = std::upper_bound(points.begin() + static_cast<std::ptrdiff_t>(first),
                                           points.end(), area.Right() + reach,
                                           [](double x, const Point& p) { return x < p.x; });
        const std::size_t last =
            std::min(static_cast<std::size_t>(past - points.begin()), points.size() - 1);
        if (last <= first) continue;  // no segment reaches the area
        // Cut where the line is farther from the area than its reach: the ends of the piece and
        // the joins left out lie outside it.
        Stroke piece{{points.begin() + static_cast<std::ptrdiff_t>(first),
                      points.begin() + static_cast<std::ptrdiff_t>(last) + 1},
                     stroke.colour,
                     stroke.width,
                     stroke.key};
        if (Overlap(Bounds(piece, 0), area)) part.strokes.push_back(std::move(piece));
    }
    for (const Label& label : scene.labels) {
        if (!label.key.empty() && Overlap(Bounds(label, scene), area)) part.labels.push_back(label);
    }
    return part;
}

}  // namespace chart
