// A series' samples gathered into buckets of fixed times, at a few widths. A bucket keeps what a
// pixel column at least as wide as it draws of its samples: the lowest and the highest value at
// their own times, and whether it starts or ends in a gap. A picture of hours or days then folds
// a few thousand buckets where it would fold every sample.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace chart {

struct Sample {
    std::uint64_t ms = 0;  // since the first read
    std::optional<double> value;
};

struct Bucket {
    std::uint64_t first = 0;  // its samples' places since the first read: [first, end)
    std::uint64_t end = 0;
    std::uint64_t lastMs = 0;  // its last sample's time
    std::optional<Sample> low, high;
    bool startsWithGap = false;
    bool endsWithGap = false;
};

class Summary {
  public:
    // Bucket widths, finest first; each four times the one before.
    static constexpr std::array<std::uint64_t, 5> kWidthsMs = {16000, 64000, 256000, 1024000,
                                                               4096000};
    using Buckets = std::deque<Bucket>;

    // The sample at `place` since the first read; samples come in time order.
    void Add(const Sample& sample, std::uint64_t place);
    // Forgets the buckets that hold a sample before `place`.
    void DropBefore(std::uint64_t place);

    // The finished buckets of a width that lie wholly at or after `place` and hold no sample
    // after `untilMs`, in time order: a range of consecutive places.
    std::pair<Buckets::const_iterator, Buckets::const_iterator> Within(std::size_t level,
                                                                       std::uint64_t place,
                                                                       std::uint64_t untilMs) const;

    // The widest level whose buckets are no wider than `columnMs`, if any.
    static std::optional<std::size_t> LevelFor(double columnMs);

  private:
    struct Level {
        Buckets done;
        std::optional<Bucket> open;
        std::uint64_t openIndex = 0;  // the open bucket's start time over the width
    };
    std::array<Level, kWidthsMs.size()> m_levels;
};

}  // namespace chart
