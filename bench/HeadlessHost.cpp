#include "HeadlessHost.h"

#include <cwctype>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace bench {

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

HeadlessHost::HeadlessHost(platform::IClock& clock) : m_clock(clock) {
    for (const resources::ControlTemplate& control : resources::ControllerDialog().controls) {
        if (control.id == resources::kIdStatic) continue;
        Control& state = m_controls[control.id];
        state.combo = control.kind == resources::ControlKind::kComboBox;
        if (control.kind != resources::ControlKind::kEdit &&
            control.kind != resources::ControlKind::kRichEdit) {
            state.text = std::wstring(control.caption);
        }
    }
    for (std::wstring_view item : resources::kLinkChoices) m_comboItems.emplace_back(item);
}

bool HeadlessHost::FireNext() {
    if (m_timers.empty()) return false;
    auto next = m_timers.begin();
    const std::uint32_t now = m_clock.GetTickCount();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        // Compared as distances from now, so a tick count that wraps keeps the order.
        if (static_cast<std::int32_t>(it->second.due - next->second.due) < 0) next = it;
    }
    const auto wait = static_cast<std::int32_t>(next->second.due - now);
    if (wait > 0) m_clock.Sleep(static_cast<std::uint32_t>(wait));
    const unsigned id = next->first;
    // A window timer comes again one period after this event unless its handler resets it.
    next->second.due = m_clock.GetTickCount() + next->second.period;
    if (dispatch) dispatch(Message{MessageKind::kTimer, 0, id, 0});
    return true;
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, std::uint32_t limitMs) {
    const std::uint32_t start = m_clock.GetTickCount();
    while (!done()) {
        if (m_clock.GetTickCount() - start > limitMs || !FireNext()) return false;
    }
    return true;
}

std::wstring HeadlessHost::GetText(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return {};
    if (it->second.combo) return GetComboSelection(id);
    return it->second.text;
}

void HeadlessHost::SetText(int id, const std::wstring& text) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second.text = text;
    if (onSetText) onSetText(id);
}

void HeadlessHost::Enable(int id, bool enabled) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.enabled = enabled;
}

void HeadlessHost::Show(int id, bool visible) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.visible = visible;
}

int HeadlessHost::GetCheck(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? 0 : it->second.check;
}

void HeadlessHost::SetCheck(int id, int state) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.check = state;
}

std::wstring HeadlessHost::GetComboSelection(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end() || it->second.selectedItem < 0) return {};
    return m_comboItems[static_cast<std::size_t>(it->second.selectedItem)];
}

bool HeadlessHost::SelectComboItem(int id, const std::wstring& prefix) {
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

void HeadlessHost::AppendAtEnd(int id, const std::wstring& text) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.text += text;
}

int HeadlessHost::ShowMessageBox(const std::wstring&, unsigned type) {
    ++messageBoxes;
    return (type & platform::mb::kButtonMask) == platform::mb::kYesNo ? platform::kIdYes
                                                                      : platform::kIdOk;
}

void HeadlessHost::SetTimer(unsigned id, unsigned periodMs) {
    m_timers[id] = Timer{periodMs, m_clock.GetTickCount() + periodMs};
}

}  // namespace bench
