#include "ConsoleHost.h"

#include <cwctype>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(text[i])) !=
            std::towupper(static_cast<wint_t>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

ConsoleHost::ConsoleHost(platform::IClock& clock) : m_clock(clock) {
    for (const resources::ControlTemplate& control : resources::ControllerDialog().controls) {
        if (control.id == resources::kIdStatic) continue;
        Control& state = m_controls[control.id];
        state.combo = control.kind == resources::ControlKind::kComboBox;
        state.visible = (control.styles & resources::style::kHidden) == 0;
        if (control.kind != resources::ControlKind::kEdit &&
            control.kind != resources::ControlKind::kRichEdit) {
            state.text = std::wstring(control.caption);
        }
    }
    for (std::wstring_view item : resources::kLinkChoices) m_comboItems.emplace_back(item);
}

bool ConsoleHost::FireNext() {
    if (m_timers.empty()) return false;
    auto next = m_timers.begin();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        // Compared as distances, so a tick count that wraps keeps the order.
        if (static_cast<std::int32_t>(it->second.due - next->second.due) < 0) next = it;
    }
    const auto wait = static_cast<std::int32_t>(next->second.due - m_clock.GetTickCount());
    if (wait > 0) m_clock.Sleep(static_cast<std::uint32_t>(wait));
    const unsigned id = next->first;
    // A window timer comes again one period later unless its handler sets it anew.
    next->second.due = m_clock.GetTickCount() + next->second.period;
    if (dispatch) dispatch(Message{MessageKind::kTimer, 0, id, 0});
    return true;
}

void ConsoleHost::Click(int id) {
    if (dispatch) dispatch(Message{MessageKind::kButtonClicked, id, 0, 0});
}

std::wstring ConsoleHost::GetText(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return {};
    if (it->second.combo) return GetComboSelection(id);
    return it->second.text;
}

void ConsoleHost::SetText(int id, const std::wstring& text) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second.text = text;
    if (id == ids::kLogBox && onLogText && !text.empty()) onLogText(text);
}

void ConsoleHost::Enable(int id, bool enabled) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.enabled = enabled;
}

void ConsoleHost::Show(int id, bool visible) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.visible = visible;
}

int ConsoleHost::GetCheck(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? 0 : it->second.check;
}

void ConsoleHost::SetCheck(int id, int state) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.check = state;
}

std::wstring ConsoleHost::GetComboSelection(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end() || it->second.selectedItem < 0) return {};
    return m_comboItems[static_cast<std::size_t>(it->second.selectedItem)];
}

bool ConsoleHost::SelectComboItem(int id, const std::wstring& prefix) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end() || !it->second.combo) return false;
    for (std::size_t i = 0; i < m_comboItems.size(); ++i) {
        if (StartsWithIgnoringCase(m_comboItems[i], prefix)) {
            it->second.selectedItem = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void ConsoleHost::AppendAtEnd(int id, const std::wstring& text) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second.text += text;
    if (id == ids::kLogBox && onLogText) onLogText(text);
}

int ConsoleHost::ShowMessageBox(const std::wstring& text, unsigned type) {
    if (answerBox) return answerBox(text, type);
    if (onUnansweredBox) onUnansweredBox(text);
    switch (type & platform::mb::kButtonMask) {
        case platform::mb::kYesNo:
            return platform::kIdNo;
        case platform::mb::kOkCancel:
            return platform::kIdCancel;
        default:
            return platform::kIdOk;
    }
}

platform::SaveDialogOutcome ConsoleHost::SaveFileDialog(const platform::SaveDialogRequest&,
                                                        std::wstring& chosenPath) {
    if (savePath.empty()) return platform::SaveDialogOutcome::kCancelled;
    chosenPath = savePath;
    return platform::SaveDialogOutcome::kOk;
}

void ConsoleHost::SetTimer(unsigned id, unsigned periodMs) {
    m_timers[id] = Timer{periodMs, m_clock.GetTickCount() + periodMs};
}

std::int16_t ConsoleHost::GetKeyState(int virtualKey) const {
    if (virtualKey == platform::kVkShift && shiftDown) return static_cast<std::int16_t>(0x8000);
    return 0;
}

bool ConsoleHost::PumpMessages() {
    if (onPump) onPump();
    return true;
}

void ConsoleHost::Beep(unsigned, unsigned durationMs) {
    m_clock.Sleep(durationMs);
    if (onBeep) onBeep();
}

}  // namespace cli
