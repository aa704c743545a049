// The start-up sequence after each connection (or write-back) and the endless poll cycle.
#include "window/Schedule.h"

#include "commands/Catalogue.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

using D = CQuiveltaUSBDlg;
using schedule::StartupStep;

// In step order: the sequence runs entry `count - 1` at tick count `count`.
constexpr std::array<D::StartupStepOps, schedule::kStartupSteps> kStartupSequence = {{
    {StartupStep::kInterfaceVersion, &D::GetInterfaceVersion, &D::GetInterfaceVersion, 0},
    {StartupStep::kFirmware, &D::GetFirmware, &D::GetFirmware, 0},
    {StartupStep::kEsn, &D::GetEsn, &D::PutEsn, ids::kEsn},
    {StartupStep::kModel, &D::GetModel, &D::PutModel, ids::kModel},
    {StartupStep::kEmptyFreq, &D::GetEmptyFreq, &D::PutEmptyFreq, ids::kEmptyFreq},
    {StartupStep::kPowerCal, &D::GetPowerCal, &D::PutPowerCal, ids::kPowerCal},
    {StartupStep::kTempCal, &D::GetTempCal, &D::PutTempCal, ids::kTempCal},
    {StartupStep::kRunTime, &D::GetRunTime, &D::PutRunTime, ids::kRunTime},
    {StartupStep::kHsLimit, &D::GetHsLimit, &D::PutHsLimit, ids::kHsLimit},
    {StartupStep::kFirstDate, &D::GetFirstDate, &D::PutFirstDate, ids::kFirstDate},
    {StartupStep::kUpperFreq, &D::GetUpperFreq, &D::PutUpperFreq, ids::kUpperFreq},
    {StartupStep::kDisplayLength, &D::ReadDisplayLength, &D::EndWriteBack, 0},
}};

// StartupStepOf indexes the table by step number minus one, so entry 0 must hold step 1 and entry
// 11 step 12; a misplaced row would run another step's exchange.
constexpr bool InStepOrder() {
    for (std::uint32_t i = 0; i < schedule::kStartupSteps; ++i) {
        if (static_cast<std::uint32_t>(kStartupSequence[i].step) != i + 1) return false;
    }
    return true;
}
static_assert(InStepOrder());

}  // namespace

const std::array<D::StartupStepOps, schedule::kStartupSteps>& CQuiveltaUSBDlg::StartupSequence() {
    return kStartupSequence;
}

// Takes steps 1 to 12 only: the subtraction is unsigned, so 0 would wrap far past the table's end.
const CQuiveltaUSBDlg::StartupStepOps& CQuiveltaUSBDlg::StartupStepOf(schedule::StartupStep step) {
    return kStartupSequence[static_cast<std::uint32_t>(step) - 1];
}

// Tells what the coming tick will run without running it. RunScheduledStep works from the count
// already raised, hence the + 1 here. From count 12 this looks at 13: slot 0 of the service cycle
// (13 % 13), but slot 1 of the compact one (13 % 3).
schedule::TickStep CQuiveltaUSBDlg::NextTickStep() const {
    return schedule::SelectTickStep(g_nPollTick + 1, m_bServiceLayout, m_bWriteBack);
}

// The write-back form of step 12, run after steps 3 to 11 have written their settings. Clearing
// the flag makes counts 1 to 12 select the read-out forms again.
void CQuiveltaUSBDlg::EndWriteBack() {
    IssueCommand(CMD_SAVE_TO_FLASH);
    m_bWriteBack = false;
}

void CQuiveltaUSBDlg::RunScheduledStep() {
    const schedule::TickStep step =
        schedule::SelectTickStep(g_nPollTick, m_bServiceLayout, m_bWriteBack);
    if (step.IsStartup()) {
        const StartupStepOps& ops = StartupStepOf(step.Step());
        (this->*(step.kind == schedule::TickStep::Kind::kWriteBack ? ops.writeBack
                                                                   : ops.readOut))();
        return;
    }

    // Slot() is null only for a start-up step, and those have returned above.
    const schedule::PollSlot& slot = *step.Slot();
    switch (slot.job) {
        case schedule::SlotJob::kRecordCount:
            GetRecordCount();
            break;
        case schedule::SlotJob::kDisplay:
            // At service count 14 (slot 1) the count becomes 15, so the next tick raises it to 16
            // and runs slot 3.
            RefreshDisplay(CMD_GET_DISPLAY);
            // The display slots pass over the slot that follows them.
            ++g_nPollTick;
            break;
        case schedule::SlotJob::kLiveValue: {
            std::wstring text;
            const bool valid = QueryText(slot.word, text);
            // A failed query leaves the box's text as it was, but Publish is still called, with
            // null for the text.
            if (valid) Host().SetText(slot.box, text);
            m_liveValues.Publish(slot.quantity, valid ? &text : nullptr);
            break;
        }
        case schedule::SlotJob::kIdle:
            break;
    }
}
