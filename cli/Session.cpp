#include "Session.h"

#include "Utf8.h"
#include "app/Settings.h"
#include "commands/Payloads.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

// More invalid replies in a row than this make the window close the link and reconnect.
constexpr std::int32_t kMaxTimeouts = 10;
constexpr std::uint32_t kStartupSteps = 12;
constexpr std::uint32_t kServiceCycle = 13;

using D = CQuiveltaUSBDlg;

// The settings in the order the write-back writes them, from its third step on.
constexpr const char* kWriteBackOrder[] = {"esn",       "model",      "empty_freq",
                                           "power_cal", "temp_cal",   "run_time",
                                           "hs_limit",  "first_date", "upper_freq"};

struct ReadOperation {
    void (D::*operation)();
    const char* name;
};

// The read of each start-up step, as its button or the sequence runs it.
constexpr ReadOperation kReads[] = {
    {nullptr, ""},
    {&D::GetInterfaceVersion, "read interface version"},
    {&D::GetFirmware, "read firmware"},
    {&D::GetEsn, "read ESN"},
    {&D::GetModel, "read model"},
    {&D::GetEmptyFreq, "read empty frequency"},
    {&D::GetPowerCal, "read power calibration"},
    {&D::GetTempCal, "read temperature calibration"},
    {&D::GetRunTime, "read run time"},
    {&D::GetHsLimit, "read HS limit"},
    {&D::GetFirstDate, "read first-use date"},
    {&D::GetUpperFreq, "read upper frequency"},
    {&D::ReadDisplayLength, "read display length"},
};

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
    while (g_nPollTick < kStartupSteps) {
        CheckInterrupt();
        Tick("read-out");
    }
}

int Session::Tick(const std::string& step) {
    CheckLink(step);
    if (m_dlg->m_nTimeouts > kMaxTimeouts) FailLink(step);
    const std::uint32_t next = g_nPollTick + 1;
    const bool writeBack = m_dlg->m_bWriteBack;
    if (!m_host.FireNext()) throw Failure{status::kLink, step + ": the poll timer stopped"};
    if (next >= 1 && next <= kStartupSteps) {
        if (!writeBack) {
            m_readOk[next] = m_dlg->IsLinkOpen() && m_dlg->m_nTimeouts == 0;
        }
        return -1;
    }
    return static_cast<int>(next % kServiceCycle);
}

void Session::CheckLink(const std::string& step) {
    if (!m_dlg->IsLinkOpen()) FailLink(step);
}

void Session::CheckReply(const std::string& step) {
    CheckLink(step);
    if (m_dlg->m_nTimeouts != 0) FailLink(step);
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
    const auto n = static_cast<std::size_t>(step);
    const ReadOperation& read = kReads[n];
    while (!m_readOk[n]) {
        CheckLink(read.name);
        if (m_dlg->m_nTimeouts > kMaxTimeouts) FailLink(read.name);
        CheckInterrupt();
        (m_dlg.get()->*read.operation)();
        m_readOk[n] = m_dlg->IsLinkOpen() && m_dlg->m_nTimeouts == 0;
    }
}

std::uint32_t Session::ReadNumber(std::uint16_t word, std::uint16_t n, const std::string& step) {
    std::array<std::uint8_t, 4> bytes{};
    for (;;) {
        CheckLink(step);
        if (m_dlg->m_nTimeouts > kMaxTimeouts) FailLink(step);
        CheckInterrupt();
        if (m_dlg->Query(word, n, bytes.data())) return commands::ReadLe(bytes);
    }
}

void Session::RequireReads(std::initializer_list<ReadStep> steps) {
    for (ReadStep step : steps) RequireRead(step);
}

void Session::RequireAllSettings() {
    RequireReads({ReadStep::kEsn, ReadStep::kModel, ReadStep::kEmptyFreq, ReadStep::kPowerCal,
                  ReadStep::kTempCal, ReadStep::kRunTime, ReadStep::kHsLimit, ReadStep::kFirstDate,
                  ReadStep::kUpperFreq});
    // Every get has loaded the form already; once more so that each box shows its field.
    m_dlg->UpdateData(false);
}

void Session::ForgetSettingReads() {
    for (int step = static_cast<int>(ReadStep::kEsn);
         step <= static_cast<int>(ReadStep::kUpperFreq); ++step) {
        m_readOk[static_cast<std::size_t>(step)] = false;
    }
}

void Session::RunUntilRecordCount(const std::string& step) {
    for (;;) {
        CheckInterrupt();
        const int slot = Tick(step);
        if (slot == 0 || slot == 5) {
            if (m_dlg->IsLinkOpen() && m_dlg->m_nTimeouts == 0) return;
        }
    }
}

void Session::WriteBack() {
    m_dlg->OnBnClickedSaveAll();
    if (!m_dlg->m_bWriteBack) throw Failure{status::kUsage, "the form refused the settings"};
    // Signals wait until the nine settings and the flash save are out.
    m_console.HoldInterrupts(true);
    struct Release {
        IConsole& console;
        ~Release() { console.HoldInterrupts(false); }
    } release{m_console};
    std::uint32_t step = 0;  // the last step run
    while (m_dlg->m_bWriteBack) {
        // A link closed by a failed write is not reopened: the next tick would reconnect.
        if (!m_dlg->IsLinkOpen()) FailWriteBack(step);
        if (!m_host.FireNext())
            throw Failure{status::kLink, "write settings: the poll timer stopped"};
        step = g_nPollTick;
    }
    if (!m_dlg->IsLinkOpen()) FailWriteBack(step);
}

void Session::FailWriteBack(std::uint32_t step) const {
    constexpr std::uint32_t kFirstPut = 3;
    constexpr const char* kUnsaved =
        "; not saved to flash; run the command again, or reboot the cleaner to drop them";
    if (step < kFirstPut) {
        throw Failure{status::kLink,
                      "write settings: link lost before the first setting; "
                      "nothing was written"};
    }
    // The step that failed closed the link: its frame may have gone out in part or whole.
    std::string sent;
    for (std::uint32_t put = kFirstPut; put < step && put < kStartupSteps; ++put) {
        sent += (sent.empty() ? "" : ", ") + std::string(kWriteBackOrder[put - kFirstPut]);
    }
    if (step == kStartupSteps) {
        throw Failure{status::kLink,
                      "write settings: link lost; all nine settings went out, the flash save "
                      "may not have been written; the cleaner may hold them unsaved in its "
                      "working memory" +
                          std::string(kUnsaved)};
    }
    throw Failure{status::kLink,
                  "write settings: link lost; " +
                      (sent.empty() ? std::string("no setting went out") : "went out: " + sent) +
                      "; " + kWriteBackOrder[step - kFirstPut] +
                      " may not have been written; the cleaner holds what went out unsaved "
                      "in its working memory" +
                      kUnsaved};
}

}  // namespace cli
