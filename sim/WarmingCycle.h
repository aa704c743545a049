// A cleaning cycle as its live values show it, for watching a chart against the simulator: over
// the cycle the tank warms from 25 to 60 C, the board from 30 to 38 C, the frequency sweeps from
// 40000 to 41000 Hz and the current rises with the load; after the cycle the values stay.
#pragma once

#include "sim/Cleaner.h"

namespace sim {

// The live value texts `fraction` of the way through the cycle (clamped to 0..1).
LiveValues WarmingCycle(double fraction);

}  // namespace sim
