// The settings form: bindings of the edit boxes to the controller state, and which buttons an
// open link allows.
#include "window/ControlIds.h"
#include "window/DataExchange.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// The cleaner holds the run time in seconds in 32 bits: more minutes than this would wrap.
constexpr std::int64_t kMaxRunTimeMinutes = 0xFFFFFFFFll / 60;

}  // namespace

void CQuiveltaUSBDlg::DoDataExchange(CDataExchange& dx) {
    // In Monitor mode the log box shows the trace; the form leaves it and m_strLog alone.
    const bool bindLog = m_bMonitor == 0;
    if (bindLog && !dx.m_bSaveAndValidate && Host().HasControl(ids::kLogBox)) {
        RecordLogBoxText(m_strLog);
    }
    if (bindLog) DDX_Text(dx, ids::kLogBox, m_strLog);
    DDX_Text(dx, ids::kEsn, m_strEsn);
    DDX_Text(dx, ids::kHsLimit, m_nHsLimit);
    DDV_MinMax(dx, ids::kHsLimit, m_nHsLimit, 30, 120);
    DDX_Text(dx, ids::kEmptyFreq, m_nEmptyFreq);
    DDV_MinMax(dx, ids::kEmptyFreq, m_nEmptyFreq, 40000, 60000);
    DDX_Text(dx, ids::kPowerCal, m_nPowerCal);
    DDV_MinMax(dx, ids::kPowerCal, m_nPowerCal, 50, 150);
    DDX_Text(dx, ids::kRecords, m_nRecords);
    DDX_Text(dx, ids::kTempCal, m_nTempCal);
    DDV_MinMax(dx, ids::kTempCal, m_nTempCal, 50, 150);
    DDX_Text(dx, ids::kModel, m_nModel);
    DDX_Text(dx, ids::kRunTime, m_nRunTime);
    DDV_MinMax(dx, ids::kRunTime, m_nRunTime, 0, kMaxRunTimeMinutes);
    DDX_Text(dx, ids::kFirstDate, m_nFirstDate);
    DDV_MinMax(dx, ids::kFirstDate, m_nFirstDate, 0, 991231);
    DDX_CBString(dx, ids::kPort, m_strPort);
    DDX_Control(dx, ids::kDisplay, m_ctlDisplay);
    DDX_Control(dx, ids::kKeyLeft, m_btnLeft);
    DDX_Control(dx, ids::kKeyRight, m_btnRight);
    DDX_Control(dx, ids::kKeyMinus, m_btnMinus);
    DDX_Control(dx, ids::kKeyPlus, m_btnPlus);
    DDX_Text(dx, ids::kUpperFreq, m_nUpperFreq);
    DDV_MinMax(dx, ids::kUpperFreq, m_nUpperFreq, 50000, 70000);
    DDX_Check(dx, ids::kMonitor, m_bMonitor);
}

bool CQuiveltaUSBDlg::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(Host(), bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CQuiveltaUSBDlg::UpdateRecordCountBox() {
    CDataExchange dx(Host(), false);
    DDX_Text(dx, ids::kRecords, m_nRecords);
}

void CQuiveltaUSBDlg::SavePortChoice() {
    CDataExchange dx(Host(), true);
    DDX_CBString(dx, ids::kPort, m_strPort);
}

void CQuiveltaUSBDlg::UpdateControls(bool linkOpen) {
    platform::IWindowHost& host = Host();
    const bool w = m_bWriteBack;
    const bool s = m_bServiceLayout;
    host.Enable(ids::kAbort, false);
    // The first eleven of the managed set serve both layouts, the next fourteen only the
    // service layout; Monitor comes last.
    constexpr std::size_t kBothLayouts = 11;
    const std::size_t monitorAt = ids::kDownloadDisabled.size() - 1;
    for (std::size_t i = 0; i < monitorAt; ++i) {
        const bool enable = linkOpen && !w && (i < kBothLayouts || s);
        host.Enable(ids::kDownloadDisabled[i], enable);
    }
    host.Enable(ids::kMonitor, linkOpen && s && IsLinkOpen());
}

void CQuiveltaUSBDlg::DisableLinkControls() {
    Host().Enable(ids::kAbort, false);
    for (int id : ids::kDownloadDisabled) Host().Enable(id, false);
}
