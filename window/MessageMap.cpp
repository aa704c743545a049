// The window's message map: (message, control id) to handler, in dispatch order.
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

using Dlg = CQuiveltaUSBDlg;
using Thunk = DispatchResult (*)(Dlg&, const Message&);

// Each handler is a plain function with one signature, so a single constant table can serve
// handlers that need different fields of the message or none.
struct MessageMapEntry {
    MessageKind kind;
    int id;  // 0: any source
    Thunk handler;
};

// Taking the member function as a template argument produces a separate thunk for each handler,
// with the signature the table needs. The combo box entries use it too, since their handlers also
// take no arguments. The message always counts as handled.
template <void (Dlg::*Handler)()>
DispatchResult Clicked(Dlg& dlg, const Message&) {
    (dlg.*Handler)();
    return {true, 0};
}

// The handler's answer is passed on, so commands it does not know, such as Windows' own Move or
// Size, get default processing.
DispatchResult SysCommand(Dlg& dlg, const Message& m) {
    return {dlg.OnSysCommand(m.param), 0};
}
DispatchResult Paint(Dlg& dlg, const Message&) {
    return {dlg.OnPaint(), 0};
}
DispatchResult QueryDragIcon(Dlg& dlg, const Message&) {
    return {true, dlg.OnQueryDragIcon()};
}
// OnTimer ignores the id it is given, so a message from any timer would run a poll tick.
DispatchResult Timer(Dlg& dlg, const Message& m) {
    dlg.OnTimer(m.param);
    return {true, 0};
}
// The map sends this for every control, but only the log box yields {true, 1}; the others yield
// {false, 0} and are drawn by default.
DispatchResult CtlColor(Dlg& dlg, const Message& m) {
    const bool fixedFont = dlg.OnCtlColor(m.id);
    return {fixedFont, fixedFont ? 1 : 0};
}
// The handler's return value becomes the result. For the Windows up-down notification, a nonzero
// result keeps the control's position from changing.
DispatchResult DeltaPos(Dlg& dlg, const Message& m) {
    return {true, dlg.OnDeltaposSpin(m.delta)};
}
// Any param other than kDeviceArrival counts as a removal.
DispatchResult DeviceChange(Dlg& dlg, const Message& m) {
    dlg.OnDeviceChange(m.param == kDeviceArrival);
    return {true, 0};
}
DispatchResult KeyDown(Dlg& dlg, const Message& m) {
    return {dlg.OnKeyDown(m.param), 0};
}

using K = MessageKind;

// The first match wins, so an entry with id 0 would hide later entries of the same kind. Here each
// kind with id 0 has a single entry. An id may recur under another kind, as kPort does for
// kSelChange and kDropDown.
constexpr MessageMapEntry kMessageMap[] = {
    {K::kSysCommand, 0, &SysCommand},
    {K::kPaint, 0, &Paint},
    {K::kQueryDragIcon, 0, &QueryDragIcon},
    {K::kTimer, 0, &Timer},
    {K::kButtonClicked, ids::kGetEsn, &Clicked<&Dlg::OnBnClickedGetEsn>},
    {K::kButtonClicked, ids::kSetTime, &Clicked<&Dlg::OnBnClickedSetTime>},
    {K::kButtonClicked, ids::kGetHsLimit, &Clicked<&Dlg::OnBnClickedGetHsLimit>},
    {K::kButtonClicked, ids::kGetEmptyFreq, &Clicked<&Dlg::OnBnClickedGetEmptyFreq>},
    {K::kButtonClicked, ids::kSaveAll, &Clicked<&Dlg::OnBnClickedSaveAll>},
    {K::kButtonClicked, ids::kReboot, &Clicked<&Dlg::OnBnClickedReboot>},
    {K::kButtonClicked, ids::kEnterService, &Clicked<&Dlg::OnBnClickedEnterService>},
    {K::kButtonClicked, ids::kExitService, &Clicked<&Dlg::OnBnClickedExitService>},
    {K::kButtonClicked, ids::kGetPowerCal, &Clicked<&Dlg::OnBnClickedGetPowerCal>},
    {K::kButtonClicked, ids::kKeyLeft, &Clicked<&Dlg::OnBnClickedKeyLeft>},
    {K::kButtonClicked, ids::kKeyRight, &Clicked<&Dlg::OnBnClickedKeyRight>},
    {K::kButtonClicked, ids::kKeyMinus, &Clicked<&Dlg::OnBnClickedKeyMinus>},
    {K::kButtonClicked, ids::kKeyPlus, &Clicked<&Dlg::OnBnClickedKeyPlus>},
    {K::kButtonClicked, ids::kSaveLog, &Clicked<&Dlg::OnBnClickedSaveLog>},
    {K::kButtonClicked, ids::kGetTempCal, &Clicked<&Dlg::OnBnClickedGetTempCal>},
    {K::kButtonClicked, ids::kRun, &Clicked<&Dlg::OnBnClickedRun>},
    {K::kButtonClicked, ids::kStop, &Clicked<&Dlg::OnBnClickedStop>},
    {K::kButtonClicked, ids::kClearLog, &Clicked<&Dlg::OnBnClickedClearLog>},
    {K::kCtlColor, 0, &CtlColor},
    {K::kButtonClicked, ids::kResetDefaults, &Clicked<&Dlg::OnBnClickedResetDefaults>},
    {K::kButtonClicked, ids::kGetModel, &Clicked<&Dlg::OnBnClickedGetModel>},
    {K::kButtonClicked, ids::kGetRunTime, &Clicked<&Dlg::OnBnClickedGetRunTime>},
    {K::kButtonClicked, ids::kGetFirstDate, &Clicked<&Dlg::OnBnClickedGetFirstDate>},
    {K::kSelChange, ids::kPort, &Clicked<&Dlg::OnCbnSelchangePort>},
    {K::kDeltaPos, ids::kSpin, &DeltaPos},
    {K::kKeyDown, 0, &KeyDown},
    {K::kButtonClicked, ids::kAbort, &Clicked<&Dlg::OnBnClickedAbort>},
    {K::kButtonClicked, ids::kGetUpperFreq, &Clicked<&Dlg::OnBnClickedGetUpperFreq>},
    {K::kButtonClicked, ids::kViewLog, &Clicked<&Dlg::OnBnClickedViewLog>},
    {K::kButtonClicked, ids::kCollapse, &Clicked<&Dlg::OnBnClickedCollapse>},
    {K::kButtonClicked, ids::kMonitor, &Clicked<&Dlg::OnBnClickedMonitor>},
    {K::kDropDown, ids::kPort, &Clicked<&Dlg::OnCbnDropdownPort>},
    {K::kDeviceChange, 0, &DeviceChange},
};

}  // namespace

// Runs the handler to its end before returning. It keeps no state between calls, so a handler that
// pumps messages, as a log download does, can lead back into it.
DispatchResult CQuiveltaUSBDlg::Dispatch(const Message& message) {
    for (const MessageMapEntry& entry : kMessageMap) {
        // Both parts must fit: a kButtonClicked with id 1073 passes over the other buttons'
        // entries and reaches OnBnClickedMonitor.
        if (entry.kind == message.kind && (entry.id == 0 || entry.id == message.id)) {
            return entry.handler(*this, message);
        }
    }
    // Without an entry, as for a click on kClose, the default result has handled false and the
    // front end does its own processing.
    return {};
}
