// When a window draws its chart again: both front ends pace their pictures alike.
#pragma once

#include <cstdint>
#include <optional>

namespace chart {

// The poll cycle brings a value every 100 ms, and a window would paint for nearly every one. Each
// picture costs the window more than its painting: a round trip to the display server before it
// draws again into the memory the server shows from, and the wake-ups around it. At one picture a
// second the chart added up to a third to what the whole window costs in the service layout. The
// 10-minute window puts about 0.8 s in a pixel column of the default size, so a picture every two
// seconds (every other round of the poll cycle) moves the lines on by two or three pixels at a
// time, while the main window shows each round's values as they come.
inline constexpr std::uint32_t kRedrawMs = 2000;

// While the poll cycle runs, the first value after the two seconds are over brings the picture,
// right after its poll tick, as far from the next one as can be. The last values, the ones no value
// follows, are drawn this much later than the two seconds, so that their picture does not fall at
// some moment of its own up against a tick: a round reads the live values in six of its eleven
// ticks, so they pause for 600 ms, longer when a key press holds the cycle back. They show up to
// three seconds late.
inline constexpr std::uint32_t kLastValuesGraceMs = 1000;

// How long after a value that came at `nowMs` its picture is due: 0 when the two seconds since
// the last picture (`drawnAtMs`, none yet when empty) are over, so it is drawn right after the
// tick that brought it; otherwise when the last values are drawn, should no other value come
// first.
// Times of the 32-bit millisecond clock, which wraps.
std::uint32_t RedrawDelayMs(std::optional<std::uint32_t> drawnAtMs, std::uint32_t nowMs);

}  // namespace chart
