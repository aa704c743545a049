// The live chart's cost to the running window, the chart closed and open in turn.
#pragma once

#include "WindowDriver.h"

namespace bench {

// Runs `pairs` pairs of phases of `phaseMs` each, one with the live chart closed and one with it
// open, in one running window on the poll cycle, the order turned round every other pair
// (closed-open, open-closed, ...) so that anything drifting on the machine weighs on both alike;
// with `keys`, ">" is clicked at random moments all the while. Each phase starts a while after
// the chart has opened (its first picture drawn) or closed. Prints one line per phase and one
// with the medians over the pairs of the open phase's process CPU share and longest poll tick
// against the closed one's, and of each kind the CPU share over all its time and the median of
// its longest poll ticks. False when the chart does not open or the poll cycle does not run.
bool MeasureChartPhases(TimedApplication& application, qthost::QtWindowHost& host, int pairs,
                        int phaseMs, bool keys);

}  // namespace bench
