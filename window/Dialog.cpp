// Construction, initialisation, layouts, painting duties and closing of the controller window.
#include <string_view>

#include "app/Settings.h"
#include "commands/Display.h"
#include "resources/ResourceIds.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {
#if defined(_WIN32)
constexpr const wchar_t* kSystemName = L"Windows";
#elif defined(__linux__)
constexpr const wchar_t* kSystemName = L"Linux";
#else
constexpr const wchar_t* kSystemName = L"an unnamed system";
#endif
}  // namespace

// Calls nothing on the window host, so the window's controls need not exist yet; work that needs
// them waits for OnInitDialog.
CQuiveltaUSBDlg::CQuiveltaUSBDlg(platform::Platform& platform, std::wstring commandLineArguments)
    : m_hIcon(resources::kIdrMainFrame),
      m_serviceUnlockFragments(app::ServiceUnlockFragments()),
      m_strSystemName(kSystemName),
      m_platform(platform),
      m_strArguments(std::move(commandLineArguments)) {}

// The link is closed by DestroyWindow, before the window goes.
CQuiveltaUSBDlg::~CQuiveltaUSBDlg() = default;

bool CQuiveltaUSBDlg::OnInitDialog() {
    platform::IWindowHost& host = Host();
    // The host has filled the link choice from the template; load the form.
    UpdateData(false);

    // Two text lines fill the display, at every DPI.
    const int h = host.GetClientSize(ids::kDisplay).height;
    // A twip is 1/1440 inch, so at 96 pixels per inch one pixel is 15 twips; hence the control's
    // own resolution is needed. With the initial m_nDisplayLen of 34, the format below gets 34 / 2
    // - 1 = 16 characters a line.
    const int twips = commands::DisplayCharHeightTwips(h, host.GetPixelsPerInch(ids::kDisplay));
    // A line of the display text holds half its bytes less the one that ends it.
    host.SetDefaultCharFormat(ids::kDisplay,
                              {L"Courier", twips, {255, 255, 255}, m_nDisplayLen / 2 - 1});
    host.SetBackgroundColour(ids::kDisplay, {32, 0, 255});

    for (int bitmap :
         {resources::kIdbPlus, resources::kIdbMinus, resources::kIdbRight, resources::kIdbLeft}) {
        // One number serves as both arguments, so the bitmap ids and the ids of their buttons must
        // stay equal.
        host.SetButtonBitmap(bitmap, bitmap);
    }

    // The layout is chosen before the system menu is built, because the live chart entry below
    // depends on m_bServiceLayout.
    if (IsServiceLayoutUnlocked(m_strArguments, m_serviceUnlockFragments)) {
        m_bServiceLayout = true;
        host.Show(ids::kCollapse, false);
    } else {
        m_bServiceLayout = false;
        FitWindowToGroup(ids::kCompactMark);
    }

    if (host.HasSystemMenu()) {
        const std::wstring about = host.LoadStringResource(resources::kIdsAboutBox);
        // Without the text, both the separator and the About entry are left out; the entries after
        // them are still added.
        if (!about.empty()) {
            host.AppendSystemMenuSeparator();
            host.AppendSystemMenuItem(kAboutCommand, about);
        }
        if (m_bServiceLayout) host.AppendSystemMenuItem(kLiveChartCommand, L"Live chart...");
        host.AppendSystemMenuItem(kSaveRecordCommand, L"Save activity record...");
    }

    host.SetIcons(m_hIcon);

    // No link is opened here. The first tick finds m_hDevice null and makes the first connection
    // attempt.
    g_nPollTick = 0;
    host.SetTimer(kPollTimerId, kPollPeriodMs);
    return true;
}

bool CQuiveltaUSBDlg::DestroyWindow() {
    CloseLink();
    return true;
}

bool CQuiveltaUSBDlg::OnCancel() {
    if (m_bDownloading) {
        // The download runs inside a button handler on this thread; ending the dialog now
        // would destroy the window under it. The operator can abort it instead.
        Host().MessageBeep(platform::mb::kOk);
        return false;
    }
    Host().EndDialog(platform::kIdCancel);
    return true;
}

bool CQuiveltaUSBDlg::IsServiceLayoutUnlocked(std::wstring_view arguments,
                                              const std::vector<std::wstring>& fragments) {
    // Without this test an empty list would fall through the loop and unlock the service layout
    // for every command line.
    if (fragments.empty()) return false;
    for (const std::wstring& fragment : fragments) {
        // Fragments may occur in any order and may overlap: "abc" satisfies both "ab" and "bc".
        if (arguments.find(fragment) == std::wstring_view::npos) return false;
    }
    return true;
}

void CQuiveltaUSBDlg::FitWindowToGroup(int groupId) {
    // When the group is missing, the window keeps its height.
    if (!Host().HasControl(groupId)) return;
    Host().SetClientHeight(Host().GetClientSize(groupId).height);
}

bool CQuiveltaUSBDlg::OnSysCommand(unsigned nID) {
    // Windows uses the low four bits of a system command internally, so they are masked off:
    // 0x0013 still means About (0x0010). New command ids must therefore have those bits zero.
    switch (nID & 0xFFF0u) {
        case kAboutCommand:
            Host().ShowAboutBox();
            return true;
        case kLiveChartCommand:
            // The menu has this entry only in the service layout; if the command arrives
            // otherwise, it is left to default processing.
            if (!m_bServiceLayout) return false;
            Host().ShowLiveChart({m_liveValues, m_platform.clock, m_platform.files});
            return true;
        case kSaveRecordCommand:
            OnSaveActivityRecord();
            return true;
        default:
            return false;
    }
}

bool CQuiveltaUSBDlg::OnPaint() {
    platform::IWindowHost& host = Host();
    // Only a minimised window is painted here; false leaves the normal window to the front end.
    if (!host.IsIconic()) return false;
    host.EraseIconBackground();
    const platform::Size client = host.GetWindowClientSize();
    const platform::Size icon = host.GetSystemIconSize();
    // Centres the icon, rounding an odd gap up: a client width of 49 and an icon width of 32 give
    // (49 - 32 + 1) / 2 = 9.
    host.DrawIcon((client.width - icon.width + 1) / 2, (client.height - icon.height + 1) / 2);
    return true;
}

int CQuiveltaUSBDlg::OnQueryDragIcon() {
    return m_hIcon;
}

bool CQuiveltaUSBDlg::OnCtlColor(int controlId) {
    return controlId == ids::kLogBox;
}

bool CQuiveltaUSBDlg::OnKeyDown(unsigned) {
    return false;
}

void CQuiveltaUSBDlg::OnBnClickedCollapse() {
    // OnInitDialog hides this button in the service layout, and the test keeps that layout at full
    // height even if a click arrives.
    if (!m_bServiceLayout) FitWindowToGroup(ids::kCompactMark);
}

void CQuiveltaUSBDlg::SetDisplayText(const std::wstring& text) {
    Host().SetText(ids::kDisplay, text);
}

std::wstring CQuiveltaUSBDlg::AnsiToWide(const std::uint8_t* bytes, std::size_t length) const {
    return m_platform.codec.AnsiToWide(bytes, length);
}
