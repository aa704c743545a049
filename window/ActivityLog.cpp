// The activity log box: appending trace text, trimming it, the Monitor switch, and feeding the
// activity record with what the box receives.
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

// A trim starts above the upper limit and cuts whole lines from the top down to the lower one,
// so it runs once per couple of thousand characters of trace, not on every line.
constexpr std::size_t kTrimAbove = 5000;
constexpr std::size_t kTrimTo = 3000;

}  // namespace

void CQuiveltaUSBDlg::AppendLog(const std::wstring& text) {
    platform::IWindowHost& host = Host();
    if (!host.HasControl(ids::kLogBox)) return;
    std::wstring box = host.GetText(ids::kLogBox);
    if (box.size() > kTrimAbove) {
        std::size_t cut = 0;
        while (box.size() - cut > kTrimTo) {
            const std::size_t lineFeed = box.find(L'\n', cut);
            // Stop at no line feed, one at the very start, or one that ends the text: the last
            // line is never removed.
            if (lineFeed == std::wstring::npos || lineFeed == cut || lineFeed == box.size() - 1) {
                break;
            }
            cut = lineFeed + 1;
        }
        SetLogBoxText(box.substr(cut));
    }
    AppendLogBoxText(text);
}

void CQuiveltaUSBDlg::RecordLogBoxText(const std::wstring& text) {
    const std::wstring box = Host().GetText(ids::kLogBox);
    if (text.starts_with(box)) {
        m_activityRecord.Add(std::wstring_view(text).substr(box.size()),
                             m_platform.clock.GetLocalTime());
    } else if (!box.ends_with(text)) {
        m_activityRecord.Add(text, m_platform.clock.GetLocalTime());
    }
}

void CQuiveltaUSBDlg::SetLogBoxText(const std::wstring& text) {
    RecordLogBoxText(text);
    Host().SetText(ids::kLogBox, text);
}

void CQuiveltaUSBDlg::AppendLogBoxText(const std::wstring& text) {
    m_activityRecord.Add(text, m_platform.clock.GetLocalTime());
    Host().AppendAtEnd(ids::kLogBox, text);
}

void CQuiveltaUSBDlg::OnBnClickedMonitor() {
    platform::IWindowHost& host = Host();
    if (!host.HasControl(ids::kMonitor)) return;
    m_bMonitor = host.GetCheck(ids::kMonitor);
    if (m_bMonitor != 0) {
        m_strLog.clear();
        SetLogBoxText(m_strLog);
    }
}
