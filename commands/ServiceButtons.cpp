// The get buttons, "Set time", the write-back start, the service buttons and the link choice.
#include <algorithm>

#include "commands/Catalogue.h"
#include "commands/Payloads.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

void CQuiveltaUSBDlg::OnBnClickedGetEsn() {
    GetEsn();
}
void CQuiveltaUSBDlg::OnBnClickedGetHsLimit() {
    GetHsLimit();
}
void CQuiveltaUSBDlg::OnBnClickedGetEmptyFreq() {
    GetEmptyFreq();
}
void CQuiveltaUSBDlg::OnBnClickedGetPowerCal() {
    GetPowerCal();
}
void CQuiveltaUSBDlg::OnBnClickedGetTempCal() {
    GetTempCal();
}
void CQuiveltaUSBDlg::OnBnClickedGetModel() {
    GetModel();
}
void CQuiveltaUSBDlg::OnBnClickedGetRunTime() {
    GetRunTime();
}
void CQuiveltaUSBDlg::OnBnClickedGetFirstDate() {
    GetFirstDate();
}
void CQuiveltaUSBDlg::OnBnClickedGetUpperFreq() {
    GetUpperFreq();
}

void CQuiveltaUSBDlg::OnBnClickedSetTime() {
    const auto payload = commands::ClockPayload(m_platform.clock.GetLocalTime());
    SendCommand(CMD_SET_CLOCK, payload.data(), static_cast<std::uint16_t>(payload.size()));
}

void CQuiveltaUSBDlg::OnBnClickedSaveAll() {
    if (!UpdateData(true)) return;
    // The next ticks run the start-up sequence again, writing instead of reading.
    m_bWriteBack = true;
    g_nPollTick = 0;
    Host().SetTimer(kPollTimerId, kPollPeriodMs);
}

void CQuiveltaUSBDlg::OnBnClickedReboot() {
    if (Host().ShowMessageBox(
            L"Any settings not saved to flash will be lost. Do you want to proceed?",
            platform::mb::kIconQuestion | platform::mb::kOkCancel) != platform::kIdOk) {
        return;
    }
    IssueCommand(CMD_REBOOT);
    // Reconnecting reads the identity and every setting afresh from the restarted cleaner.
    SavePortChoice();
    CloseLink();
    Host().SetTimer(kPollTimerId, kPollPeriodMs);
}

void CQuiveltaUSBDlg::OnBnClickedEnterService() {
    IssueCommand(CMD_ENTER_SERVICE);
}
void CQuiveltaUSBDlg::OnBnClickedExitService() {
    IssueCommand(CMD_EXIT_SERVICE);
}
void CQuiveltaUSBDlg::OnBnClickedRun() {
    IssueCommand(CMD_RUN);
}
void CQuiveltaUSBDlg::OnBnClickedStop() {
    IssueCommand(CMD_STOP);
}
void CQuiveltaUSBDlg::OnBnClickedResetDefaults() {
    IssueCommand(CMD_RESET_DEFAULTS);
}

void CQuiveltaUSBDlg::OnBnClickedClearLog() {
    if (Host().ShowMessageBox(
            L"This will erase all cycle logs in the ultrasonic cleaner. Are you sure?",
            platform::mb::kIconQuestion | platform::mb::kYesNo) != platform::kIdYes) {
        return;
    }
    IssueCommand(CMD_CLEAR_LOG);
    m_nRecords = 0;
    UpdateData(false);
}

void CQuiveltaUSBDlg::OnCbnSelchangePort() {
    // A cleaner another program holds cannot be chosen: the selection goes back and the link
    // stays as it is.
    const std::wstring chosen = Host().GetComboSelection(ids::kPort);
    const auto entry = std::find_if(m_linkChoices.begin(), m_linkChoices.end(),
                                    [&](const LinkChoiceEntry& e) { return e.text == chosen; });
    if (entry != m_linkChoices.end() && !entry->selectable) {
        Host().SelectComboItem(ids::kPort, m_strPort);
        return;
    }
    // The next tick finds no link and connects to the new choice.
    SavePortChoice();
    CloseLink();
    Host().SetTimer(kPollTimerId, kPollPeriodMs);
}
