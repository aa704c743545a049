// The start-up sequence after each connection (or write-back) and the endless poll cycle.
#include "commands/Catalogue.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

constexpr std::uint32_t kStartupSteps = 12;
constexpr std::uint32_t kServiceCycle = 13;
constexpr std::uint32_t kCompactCycle = 3;

using Operation = void (CQuiveltaUSBDlg::*)();

// Steps 1 to 11: what runs after a connection, and what runs during a write-back.
struct StartupStep {
    Operation readOut;
    Operation writeBack;
};

using D = CQuiveltaUSBDlg;
constexpr StartupStep kStartupSequence[] = {
    {&D::GetInterfaceVersion, &D::GetInterfaceVersion},
    {&D::GetFirmware, &D::GetFirmware},
    {&D::GetEsn, &D::PutEsn},
    {&D::GetModel, &D::PutModel},
    {&D::GetEmptyFreq, &D::PutEmptyFreq},
    {&D::GetPowerCal, &D::PutPowerCal},
    {&D::GetTempCal, &D::PutTempCal},
    {&D::GetRunTime, &D::PutRunTime},
    {&D::GetHsLimit, &D::PutHsLimit},
    {&D::GetFirstDate, &D::PutFirstDate},
    {&D::GetUpperFreq, &D::PutUpperFreq},
};

}  // namespace

void CQuiveltaUSBDlg::RunScheduledStep() {
    if (g_nPollTick >= 1 && g_nPollTick < kStartupSteps) {
        const StartupStep& step = kStartupSequence[g_nPollTick - 1];
        (this->*(m_bWriteBack ? step.writeBack : step.readOut))();
        return;
    }
    if (g_nPollTick == kStartupSteps) {
        if (m_bWriteBack) {
            IssueCommand(CMD_SAVE_TO_FLASH);
            m_bWriteBack = false;
        } else {
            ReadDisplayLength();
        }
        return;
    }

    const std::uint32_t cycle = m_bServiceLayout ? kServiceCycle : kCompactCycle;
    std::wstring text;
    using Live = platform::LiveQuantity;
    auto liveValue = [&](std::uint16_t word, int box, Live quantity) {
        const bool valid = QueryText(word, text);
        if (valid) Host().SetText(box, text);
        m_liveValues.Publish(quantity, valid ? &text : nullptr);
    };
    switch (g_nPollTick % cycle) {
        case 0:
        case 5:
            GetRecordCount();
            break;
        case 1:
        case 6:
            RefreshDisplay(CMD_GET_DISPLAY);
            // The display slots pass over the slot that follows them.
            ++g_nPollTick;
            break;
        case 3:
            liveValue(CMD_GET_TANK_TEMP, ids::kTankTemp, Live::kTankTemp);
            break;
        case 4:
            liveValue(CMD_GET_PCB_TEMP, ids::kPcbTemp, Live::kPcbTemp);
            break;
        case 8:
            liveValue(CMD_GET_PREREG_VOLTS, ids::kPreregVolts, Live::kPreregVolts);
            break;
        case 9:
            liveValue(CMD_GET_PHASE, ids::kPhase, Live::kPhase);
            break;
        case 10:
            liveValue(CMD_GET_CURRENT, ids::kCurrent, Live::kCurrent);
            break;
        case 11:
            liveValue(CMD_GET_FREQUENCY, ids::kFrequency, Live::kFrequency);
            break;
        default:
            break;  // slot 12: an idle tick
    }
}
