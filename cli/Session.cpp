#include "Session.h"

#include <algorithm>

#include "Utf8.h"
#include "app/Settings.h"
#include "commands/Payloads.h"
#include "window/ControlIds.h"
#include "window/Setting.h"

namespace cli {

namespace {

// What a failure names as the read of each start-up step, as its button or the sequence runs it.
std::string ReadName(ReadStep step) {
    switch (step) {
        case ReadStep::kInterfaceVersion:
            return "read interface version";
        case ReadStep::kFirmware:
            return "read firmware";
        case ReadStep::kEsn:
            return "read ESN";
        case ReadStep::kModel:
            return "read model";
        case ReadStep::kEmptyFreq:
            return "read empty frequency";
        case ReadStep::kPowerCal:
            return "read power calibration";
        case ReadStep::kTempCal:
            return "read temperature calibration";
        case ReadStep::kRunTime:
            return "read run time";
        case ReadStep::kHsLimit:
            return "read HS limit";
        case ReadStep::kFirstDate:
            return "read first-use date";
        case ReadStep::kUpperFreq:
            return "read upper frequency";
        case ReadStep::kDisplayLength:
            return "read display length";
    }
    return "read";
}

// The setting key of the form box a write-back step writes.
std::string SettingName(int box) {
    const std::optional<Setting> setting = SettingOfControl(box);
    return setting ? std::string(InfoOf(*setting).key) : "a setting";
}

// The command line that unlocks the service layout: the command line serves the service work.
std::wstring ServiceArguments() {
    std::wstring arguments;
    for (const std::wstring& fragment : app::ServiceUnlockFragments()) {
        arguments += fragment + L" ";
    }
    return arguments;
}

std::string OneLine(const std::wstring& text) {
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        line.push_back(c == L'\n' ? L' ' : c);
    }
    return ToUtf8(line);
}

}  // namespace

Session::Session(platform::Platform& platform, ConsoleHost& host, IConsole& console, bool verbose)
    : m_platform(platform),
      m_host(host),
      m_console(console),
      m_bVerbose(verbose),
      m_traceStamps(platform.clock) {}

Session::~Session() {
    if (m_dlg) m_dlg->DestroyWindow();
    m_host.dispatch = nullptr;
    m_host.onLogText = nullptr;
}

std::string Session::StatusText() const {
    return OneLine(m_host.GetText(ids::kDisplay));
}

void Session::Open(const std::wstring& port, const std::wstring& usbChoice) {
    m_dlg = std::make_unique<CQuiveltaUSBDlg>(m_platform, ServiceArguments());
    m_host.dispatch = [this](const Message& message) { m_dlg->Dispatch(message); };
    m_dlg->m_strPort = port;
    m_dlg->m_strUsbChoice = usbChoice;
    m_dlg->OnInitDialog();
    if (m_bVerbose) {
        // The activity log: each connection attempt's lines and, in Monitor mode, a trace line
        // per exchange, each line stamped with its time.
        m_host.onLogText = [this](const std::wstring& text) {
            m_console.Err(m_traceStamps.Stamp(text));
        };
        m_host.SetCheck(ids::kMonitor, 1);
        m_dlg->OnBnClickedMonitor();
    }

    // A device server's port connects in the background: the ticks go on until it is
    // connected or has failed.
    const std::wstring deviceName = L"\\\\.\\" + port;
    const bool serial = port != L"USB";
    for (int attempt = 0;
         !m_dlg->IsLinkOpen() &&
         (attempt < kConnectAttempts || (serial && m_platform.serialPorts.Connecting(deviceName)));
         ++attempt) {
        CheckInterrupt();
        m_host.FireNext();
    }
    if (!m_dlg->IsLinkOpen()) {
        // Another program's cleaner is refused by name: what it would read here could be
        // replies to the other program's requests.
        const std::wstring why = serial ? m_platform.serialPorts.OpenFailure(deviceName) : L"";
        std::wstring taken;
        if (!serial && !m_dlg->UsbInUsePaths().empty()) taken = m_dlg->UsbInUsePaths()[0];
        if (serial && m_platform.serialPorts.InUse(deviceName)) taken = port;
        if (!taken.empty()) {
            throw Failure{status::kLink, why.empty()
                                             ? ToUtf8(taken) + " is in use by another program"
                                             : OneLine(why)};
        }
        // Why a device server could not be reached says more than the display's status.
        if (!why.empty())
            throw Failure{status::kLink, "connect " + ToUtf8(port) + ": " + OneLine(why)};
        const std::wstring named =
            usbChoice.empty() || IsUsbDevicePath(usbChoice) ? usbChoice : L"USB:" + usbChoice;
        std::string message =
            "connect " + ToUtf8(named.empty() ? port : named) + ": " + StatusText();
        const std::wstring hint = m_platform.hidBus.AccessHint();
        if (port == L"USB" && !hint.empty()) message += "\n" + OneLine(hint);
        throw Failure{status::kLink, message};
    }
    while (m_dlg->NextTickStep().IsStartup()) {
        CheckInterrupt();
        Tick("read-out");
    }
}

schedule::TickStep Session::Tick(const std::string& step) {
    CheckLink(step);
    if (m_dlg->IsReconnectDue()) FailLink(step);
    const schedule::TickStep next = m_dlg->NextTickStep();
    if (!m_host.FireNext()) throw Failure{status::kLink, step + ": the poll timer stopped"};
    if (next.kind == schedule::TickStep::Kind::kReadOut) {
        m_readOk[next.Step()] = LastReplyValid();
    }
    return next;
}

bool Session::LastReplyValid() const {
    return m_dlg->IsLinkOpen() && m_dlg->FailedRepliesInRow() == 0;
}

void Session::CheckLink(const std::string& step) {
    if (!m_dlg->IsLinkOpen()) FailLink(step);
}

void Session::CheckReply(const std::string& step) {
    CheckLink(step);
    if (!LastReplyValid()) FailLink(step);
}

void Session::CheckInterrupt() {
    if (m_console.Interrupted()) throw Failure{status::kInterrupted, "interrupted"};
}

void Session::FailLink(const std::string& step) const {
    if (!m_dlg->IsLinkOpen()) {
        throw Failure{status::kLink, step + ": link lost (a command may not have been written)"};
    }
    throw Failure{status::kLink, step + ": " + StatusText()};
}

void Session::RequireRead(ReadStep step) {
    const auto read = CQuiveltaUSBDlg::StartupStepOf(step).readOut;
    while (!m_readOk[step]) {
        CheckLink(ReadName(step));
        if (m_dlg->IsReconnectDue()) FailLink(ReadName(step));
        CheckInterrupt();
        (m_dlg.get()->*read)();
        m_readOk[step] = LastReplyValid();
    }
}

std::uint32_t Session::ReadNumber(std::uint16_t word, std::uint16_t n, const std::string& step) {
    std::array<std::uint8_t, 4> bytes{};
    for (;;) {
        CheckLink(step);
        if (m_dlg->IsReconnectDue()) FailLink(step);
        CheckInterrupt();
        if (m_dlg->Query(word, n, bytes.data())) return commands::ReadLe(bytes);
    }
}

void Session::RequireReads(std::initializer_list<ReadStep> steps) {
    for (ReadStep step : steps) RequireRead(step);
}

void Session::RequireAllSettings() {
    for (const CQuiveltaUSBDlg::StartupStepOps& ops : CQuiveltaUSBDlg::StartupSequence()) {
        if (ops.settingBox != 0) RequireRead(ops.step);
    }
    // Every get has loaded the form already; once more so that each box shows its field.
    m_dlg->UpdateData(false);
}

void Session::ForgetSettingReads() {
    for (const CQuiveltaUSBDlg::StartupStepOps& ops : CQuiveltaUSBDlg::StartupSequence()) {
        if (ops.settingBox != 0) m_readOk[ops.step] = false;
    }
}

void Session::RunUntilRecordCount(const std::string& step) {
    for (;;) {
        CheckInterrupt();
        const schedule::PollSlot* slot = Tick(step).Slot();
        if (slot && slot->job == schedule::SlotJob::kRecordCount && LastReplyValid()) return;
    }
}

void Session::WriteBack() {
    m_dlg->OnBnClickedSaveAll();
    if (!m_dlg->IsWritingBack()) throw Failure{status::kUsage, "the form refused the settings"};
    // Signals wait until the nine settings and the flash save are out.
    m_console.HoldInterrupts(true);
    struct Release {
        IConsole& console;
        ~Release() { console.HoldInterrupts(false); }
    } release{m_console};
    std::uint32_t step = 0;  // the last step run
    while (m_dlg->IsWritingBack()) {
        // A link closed by a failed write is not reopened: the next tick would reconnect.
        if (!m_dlg->IsLinkOpen()) FailWriteBack(step);
        const schedule::TickStep next = m_dlg->NextTickStep();
        if (!m_host.FireNext())
            throw Failure{status::kLink, "write settings: the poll timer stopped"};
        step = next.number;
    }
    if (!m_dlg->IsLinkOpen()) FailWriteBack(step);
}

void Session::FailWriteBack(std::uint32_t step) const {
    constexpr const char* kUnsaved =
        "; not saved to flash; run the command again, or reboot the cleaner to drop them";
    const auto& sequence = CQuiveltaUSBDlg::StartupSequence();
    const auto first = std::find_if(sequence.begin(), sequence.end(),
                                    [](const auto& ops) { return ops.settingBox != 0; });
    if (step < static_cast<std::uint32_t>(first->step)) {
        throw Failure{status::kLink,
                      "write settings: link lost before the first setting; "
                      "nothing was written"};
    }
    if (step >= 1 && sequence[step - 1].writeBack == &CQuiveltaUSBDlg::EndWriteBack) {
        throw Failure{status::kLink,
                      "write settings: link lost; all nine settings went out, the flash save "
                      "may not have been written; the cleaner may hold them unsaved in its "
                      "working memory" +
                          std::string(kUnsaved)};
    }
    // The step that failed closed the link: its frame may have gone out in part or whole.
    std::string sent;
    for (std::uint32_t put = 1; put < step; ++put) {
        const int box = sequence[put - 1].settingBox;
        if (box != 0) sent += (sent.empty() ? "" : ", ") + SettingName(box);
    }
    throw Failure{status::kLink,
                  "write settings: link lost; " +
                      (sent.empty() ? std::string("no setting went out") : "went out: " + sent) +
                      "; " + SettingName(sequence[step - 1].settingBox) +
                      " may not have been written; the cleaner holds what went out unsaved "
                      "in its working memory" +
                      kUnsaved};
}

}  // namespace cli
