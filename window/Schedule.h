// What a connected poll tick runs: one step of the start-up sequence that follows a connection
// or a write-back start, or one slot of the endless poll cycle. The dialog runs its ticks from
// these tables; others read them to know what a tick did.
#pragma once

#include <array>
#include <cstdint>

#include "commands/Catalogue.h"
#include "platform/LiveChart.h"
#include "window/ControlIds.h"

namespace schedule {

// The steps of the start-up sequence, by the tick count that runs them. Each names what its
// read-out form reads; in a write-back, steps 3 to 11 write that setting instead, and the last
// step saves to flash.
enum class StartupStep : std::uint32_t {
    kInterfaceVersion = 1,
    kFirmware,
    kEsn,
    kModel,
    kEmptyFreq,
    kPowerCal,
    kTempCal,
    kRunTime,
    kHsLimit,
    kFirstDate,
    kUpperFreq,
    kDisplayLength,
};

inline constexpr std::uint32_t kStartupSteps =
    static_cast<std::uint32_t>(StartupStep::kDisplayLength);
// Poll-cycle lengths: the service layout reads the live values, the compact one does not.
inline constexpr std::uint32_t kServiceCycle = 13;
inline constexpr std::uint32_t kCompactCycle = 3;

enum class SlotJob : std::uint8_t {
    kIdle,         // no exchange; also the slots the display slots pass over
    kRecordCount,  // GetRecordCount
    kDisplay,      // RefreshDisplay; the counter then passes over the next slot
    kLiveValue,    // the reply text of `word` becomes the text of `box` and `quantity`'s value
};

struct PollSlot {
    SlotJob job = SlotJob::kIdle;
    std::uint16_t word = 0;
    int box = 0;
    platform::LiveQuantity quantity = platform::LiveQuantity::kTankTemp;  // of a live value
};

// The poll cycle by slot (the tick count modulo the cycle's length).
inline constexpr std::array<PollSlot, kServiceCycle> kPollCycle = {{
    {SlotJob::kRecordCount, 0, 0, {}},
    {SlotJob::kDisplay, 0, 0, {}},
    {SlotJob::kIdle, 0, 0, {}},
    {SlotJob::kLiveValue, CMD_GET_TANK_TEMP, ids::kTankTemp, platform::LiveQuantity::kTankTemp},
    {SlotJob::kLiveValue, CMD_GET_PCB_TEMP, ids::kPcbTemp, platform::LiveQuantity::kPcbTemp},
    {SlotJob::kRecordCount, 0, 0, {}},
    {SlotJob::kDisplay, 0, 0, {}},
    {SlotJob::kIdle, 0, 0, {}},
    {SlotJob::kLiveValue, CMD_GET_PREREG_VOLTS, ids::kPreregVolts, platform::LiveQuantity::kPreregVolts},
    {SlotJob::kLiveValue, CMD_GET_PHASE, ids::kPhase, platform::LiveQuantity::kPhase},
    {SlotJob::kLiveValue, CMD_GET_CURRENT, ids::kCurrent, platform::LiveQuantity::kCurrent},
    {SlotJob::kLiveValue, CMD_GET_FREQUENCY, ids::kFrequency, platform::LiveQuantity::kFrequency},
    {SlotJob::kIdle, 0, 0, {}},
}};

// What one connected tick runs.
struct TickStep {
    enum class Kind : std::uint8_t { kReadOut, kWriteBack, kPollSlot };
    Kind kind = Kind::kReadOut;
    std::uint32_t number = 0;  // the start-up step (1 to 12) or the poll-cycle slot

    bool IsStartup() const { return kind != Kind::kPollSlot; }
    StartupStep Step() const { return static_cast<StartupStep>(number); }
    // The slot's entry; null for a start-up step.
    const PollSlot* Slot() const { return IsStartup() ? nullptr : &kPollCycle[number]; }
};

// The step or slot a tick runs once it has raised the tick count to `count`: 1 to 12 select a
// start-up step, any other count the slot `count` modulo the layout's cycle length.
constexpr TickStep SelectTickStep(std::uint32_t count, bool serviceLayout, bool writeBack) {
    if (count >= 1 && count <= kStartupSteps) {
        return {writeBack ? TickStep::Kind::kWriteBack : TickStep::Kind::kReadOut, count};
    }
    return {TickStep::Kind::kPollSlot, count % (serviceLayout ? kServiceCycle : kCompactCycle)};
}

// The first and the last slot of the service cycle that do `job`.
constexpr std::uint32_t FirstSlotOf(SlotJob job) {
    for (std::uint32_t slot = 0; slot < kServiceCycle; ++slot) {
        if (kPollCycle[slot].job == job) return slot;
    }
    return kServiceCycle;
}
constexpr std::uint32_t LastSlotOf(SlotJob job) {
    for (std::uint32_t slot = kServiceCycle; slot-- > 0;) {
        if (kPollCycle[slot].job == job) return slot;
    }
    return kServiceCycle;
}

}  // namespace schedule
