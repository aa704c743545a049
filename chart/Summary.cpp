/*
 * Folds each arriving sample into the open bucket of every level and moves that bucket to `done`
 * once a sample falls into another time slot. Samples must come in time order with rising places,
 * because Within searches `done` by bisection, on places and then on times.
 */
#include "chart/Summary.h"

#include <algorithm>

namespace chart {

void Summary::Add(const Sample& sample, std::uint64_t place) {
    for (std::size_t l = 0; l < kWidthsMs.size(); ++l) {
        Level& level = m_levels[l];
        const std::uint64_t index = sample.ms / kWidthsMs[l];
        // The slot is the time divided by the width: at 16000 ms, samples at 15999 and 16000 have
        // slots 0 and 1, so the second closes the bucket. A slot without samples gets no bucket.
        if (level.open && level.openIndex != index) {
            level.done.push_back(*level.open);
            level.open.reset();
        }
        if (!level.open) {
            level.open = Bucket{place, place, sample.ms, {}, {}, !sample.value, false};
            level.openIndex = index;
        }
        Bucket& bucket = *level.open;
        bucket.end = place + 1;
        bucket.lastMs = sample.ms;
        bucket.endsWithGap = !sample.value;
        if (!sample.value) continue;
        // The strict comparisons keep the earliest of equal extremes.
        if (!bucket.low || *sample.value < *bucket.low->value) bucket.low = sample;
        if (!bucket.high || *sample.value > *bucket.high->value) bucket.high = sample;
    }
}

void Summary::DropBefore(std::uint64_t place) {
    for (Level& level : m_levels) {
        while (!level.done.empty() && level.done.front().first < place) level.done.pop_front();
        // The open bucket is the newest, so it can start too early only when no finished one
        // remains.
        if (level.done.empty() && level.open && level.open->first < place) level.open.reset();
    }
}

std::pair<Summary::Buckets::const_iterator, Summary::Buckets::const_iterator> Summary::Within(
    std::size_t level, std::uint64_t place, std::uint64_t untilMs) const {
    const Buckets& done = m_levels[level].done;
    const auto begin =
        std::lower_bound(done.begin(), done.end(), place,
                         [](const Bucket& bucket, std::uint64_t p) { return bucket.first < p; });
    const auto end =
        std::upper_bound(begin, done.end(), untilMs,
                         [](std::uint64_t ms, const Bucket& bucket) { return ms < bucket.lastMs; });
    return {begin, end};
}

std::optional<std::size_t> Summary::LevelFor(double columnMs) {
    std::optional<std::size_t> level;
    for (std::size_t l = 0; l < kWidthsMs.size(); ++l) {
        // Widths rise, so the last match is the widest: 100000 ms gives level 1 (64000), 10000 ms
        // gives none.
        if (static_cast<double>(kWidthsMs[l]) <= columnMs) level = l;
    }
    return level;
}

}  // namespace chart
