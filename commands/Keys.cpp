// The cleaner's four front-panel keys, as buttons and as the up-down control.
#include "commands/Catalogue.h"
#include "commands/Payloads.h"
#include "window/QuiveltaUSBDlg.h"

void CQuiveltaUSBDlg::OnBnClickedKeyLeft() {
    if ((Host().GetKeyState(platform::kVkShift) & 0x8000) != 0) {
        // A command with a payload: sent without discarding unread input first.
        AfterKey(SendCommand(CMD_KEY_SHIFT_LEFT, commands::kShiftLeftPayload.data(),
                             static_cast<std::uint16_t>(commands::kShiftLeftPayload.size())));
    } else {
        PressKey(CMD_KEY_LEFT);
    }
}

void CQuiveltaUSBDlg::OnBnClickedKeyRight() {
    PressKey(CMD_KEY_RIGHT);
}
void CQuiveltaUSBDlg::OnBnClickedKeyMinus() {
    PressKey(CMD_KEY_MINUS);
}
void CQuiveltaUSBDlg::OnBnClickedKeyPlus() {
    PressKey(CMD_KEY_PLUS);
}

std::intptr_t CQuiveltaUSBDlg::OnDeltaposSpin(int iDelta) {
    PressKey(iDelta < 0 ? CMD_KEY_PLUS : CMD_KEY_MINUS);
    return 0;  // the control takes the change
}

void CQuiveltaUSBDlg::PressKey(std::uint16_t word) {
    AfterKey(IssueCommand(word));
}

void CQuiveltaUSBDlg::AfterKey(bool written) {
    // The cleaner answers a key with its display text; read it with no command of our own.
    if (written) RefreshDisplay(CMD_NONE);
    // In every case the next poll tick comes 300 ms after the key press; the tick handler
    // sets the period back to 100 ms.
    Host().SetTimer(kPollTimerId, kKeyPollPeriodMs);
}
