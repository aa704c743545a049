/*
 * Stands in for a window by keeping its controls, combo lists and timers in memory. Setters change
 * the stored control, and text changes are passed on to OnTextSet or OnTextAppended. Time moves
 * through FireNext, which waits on the clock and calls OnTimer. An id that names no stored control
 * is ignored, or reads as empty or 0.
 */
#include "platform/MemoryWindowHost.h"

#include <cwctype>

namespace platform {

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

MemoryWindowHost::MemoryWindowHost(IClock& clock, const std::vector<MemoryControl>& controls)
    : m_clock(clock) {
    // When an id occurs twice, the later control replaces the earlier one.
    for (const MemoryControl& control : controls) m_controls[control.id] = control;
}

// Runs the one timer that is due soonest, sleeping until then; returns false when no timer is set.
bool MemoryWindowHost::FireNext() {
    if (m_timers.empty()) return false;
    auto next = m_timers.begin();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        // Compared as distances, so a tick count that wraps keeps the order.
        if (static_cast<std::int32_t>(it->second.due - next->second.due) < 0) next = it;
    }
    const auto wait = static_cast<std::int32_t>(next->second.due - m_clock.GetTickCount());
    // An overdue timer gives a wait of 0 or less and fires at once.
    if (wait > 0) m_clock.Sleep(static_cast<std::uint32_t>(wait));
    // The id is copied because the handler may change m_timers, after which the iterator may no
    // longer hold.
    const unsigned id = next->first;
    // A window timer comes again one period later unless its handler sets it anew.
    next->second.due = m_clock.GetTickCount() + next->second.period;
    OnTimer(id);
    return true;
}

std::wstring MemoryWindowHost::GetText(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return {};
    // A combo's text is its selected item, so text stored by SetText does not show here.
    if (it->second.combo) return GetComboSelection(id);
    return it->second.text;
}

void MemoryWindowHost::SetText(int id, const std::wstring& text) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second.text = text;
    OnTextSet(id, text);
}

void MemoryWindowHost::Enable(int id, bool enabled) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.enabled = enabled;
}

void MemoryWindowHost::Show(int id, bool visible) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.visible = visible;
}

int MemoryWindowHost::GetCheck(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? 0 : it->second.check;
}

void MemoryWindowHost::SetCheck(int id, int state) {
    if (const auto it = m_controls.find(id); it != m_controls.end()) it->second.check = state;
}

std::wstring MemoryWindowHost::GetComboSelection(int id) const {
    const auto it = m_controls.find(id);
    // A selectedItem of -1 means that nothing is selected.
    if (it == m_controls.end() || it->second.selectedItem < 0) return {};
    return it->second.items[static_cast<std::size_t>(it->second.selectedItem)];
}

bool MemoryWindowHost::SelectComboItem(int id, const std::wstring& prefix) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end() || !it->second.combo) return false;
    const std::vector<std::wstring>& items = it->second.items;
    // Whole matches are tried before prefixes. With "COM10" listed before "COM1", a single prefix
    // pass for "COM1" would select "COM10". If neither pass matches, the old selection stays.
    for (bool whole : {true, false}) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if ((!whole || items[i].size() == prefix.size()) &&
                StartsWithIgnoringCase(items[i], prefix)) {
                it->second.selectedItem = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}

void MemoryWindowHost::SetComboItems(int id, const std::vector<ComboItem>& items) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end() || !it->second.combo) return;
    it->second.items.clear();
    it->second.itemsEnabled.clear();
    for (const ComboItem& item : items) {
        it->second.items.push_back(item.text);
        it->second.itemsEnabled.push_back(item.enabled);
    }
    // The old index could point past the new list, so the selection is dropped and the caller has
    // to select again.
    it->second.selectedItem = -1;
}

void MemoryWindowHost::AppendAtEnd(int id, const std::wstring& text) {
    const auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second.text += text;
    OnTextAppended(id, text);
}

void MemoryWindowHost::SetTimer(unsigned id, unsigned periodMs) {
    // Setting an id that is already running replaces its period and restarts its wait.
    m_timers[id] = Timer{periodMs, m_clock.GetTickCount() + periodMs};
}

}  // namespace platform
