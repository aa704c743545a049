// The poll tick: the window's main loop, one connection attempt or one step per tick.
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

std::uint32_t g_nPollTick = 0;

namespace {

// More failed replies in a row than this close the link and reconnect.
constexpr std::int32_t kMaxTimeouts = 10;

}  // namespace

bool CQuiveltaUSBDlg::IsReconnectDue() const {
    return m_nTimeouts > kMaxTimeouts;
}

void CQuiveltaUSBDlg::OnTimer(unsigned) {
    platform::IWindowHost& host = Host();
    // Alt held pauses polling; the timer keeps running so ticks resume on release.
    if ((static_cast<std::uint16_t>(host.GetKeyState(platform::kVkMenu)) & 0xF000u) != 0) return;

    // Stopped while working, so a tick never nests inside a modal loop it opens.
    host.KillTimer(kPollTimerId);

    if (IsReconnectDue()) CloseLink();

    ++g_nPollTick;

    if (!IsLinkOpen()) {
        m_bWriteBack = false;
        DisableLinkControls();
        SetDisplayText(L"");
        m_strLog.clear();
        if (host.HasControl(ids::kLogBox)) SetLogBoxText(m_strLog);
        ConnectLink();
        g_nPollTick = 0;
    } else {
        UpdateControls(true);
        const bool records = m_nRecords > 0;
        for (int id : {ids::kSaveLog, ids::kViewLog, ids::kClearLog}) host.Enable(id, records);
        RunScheduledStep();
    }

    host.SetTimer(kPollTimerId, kPollPeriodMs);
}
