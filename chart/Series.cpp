/*
 * Maps a control's id to the live quantity that belongs to it.
 */
#include "chart/Series.h"

#include "window/ControlIds.h"

namespace chart {

std::optional<Quantity> QuantityOfBox(int controlId) {
    switch (controlId) {
        case ids::kTankTemp:
            return Quantity::kTankTemp;
        case ids::kPcbTemp:
            return Quantity::kPcbTemp;
        case ids::kPreregVolts:
            return Quantity::kPreregVolts;
        case ids::kPhase:
            return Quantity::kPhase;
        case ids::kCurrent:
            return Quantity::kCurrent;
        case ids::kFrequency:
            return Quantity::kFrequency;
        // An id outside these six is no error: it yields an empty result, which the caller must
        // check before use.
        default:
            return std::nullopt;
    }
}

}  // namespace chart
