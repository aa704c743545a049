/*
 * Holds the controller dialog's controls in memory and answers the dialog's window calls from that
 * state. The constructor fills the control map from the template; the overrides then read or
 * change it, and quietly do nothing or return a default for an id the map lacks. Timers fire only
 * inside FireNextTimer, which RunFor, RunUntil and an open message box drive: it moves the shared
 * virtual clock to the due time and passes a message to dispatch. The handler may call back into
 * this host from there, so timers and controls can change during any of these calls.
 */
#include "TestWindowHost.h"

#include <cwctype>
#include <stdexcept>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace testhost {

TestWindowHost::TestWindowHost(VirtualClock& clock) : m_clock(clock) {
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    for (const resources::ControlTemplate& control : dialog.controls) {
        // No entry is made for this id, so HasControl is false for it and calls that name it have
        // no effect.
        if (control.id == resources::kIdStatic) continue;
        ControlState& state = m_controls[control.id];
        state.visible = (control.styles & resources::style::kHidden) == 0;
        state.autoCheck = (control.styles & resources::style::kAutoCheck) != 0;
        // Edit and rich edit boxes start empty, whatever caption the template gives them.
        if (control.kind != resources::ControlKind::kEdit &&
            control.kind != resources::ControlKind::kRichEdit) {
            state.text = std::wstring(control.caption);
        }
        // Edit boxes and the display have a one-pixel border on each side.
        const int border = (control.styles & resources::style::kBorder) ? 2 : 0;
        // The conversion multiplies before it divides and drops the fraction: a width of 51 units
        // gives 306 / 4 = 76 pixels, or 74 inside a border.
        state.clientSize = {DluToPixelsX(control.rect.cx) - border,
                            DluToPixelsY(control.rect.cy) - border};
        if (control.kind == resources::ControlKind::kComboBox) {
            // The choices are filled in but none is selected, so GetComboSelection returns an
            // empty string until SelectComboItem finds a match.
            for (std::wstring_view item : resources::kLinkChoices) state.items.emplace_back(item);
        }
    }
    clientHeight = DluToPixelsY(dialog.cy);
}

// Throws for an unknown id, so a test that names a wrong control fails at once. The overrides that
// must tolerate such ids ask HasControl first.
ControlState& TestWindowHost::Control(int id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) throw std::out_of_range("no control " + std::to_string(id));
    return it->second;
}

const ControlState& TestWindowHost::Control(int id) const {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) throw std::out_of_range("no control " + std::to_string(id));
    return it->second;
}

// The end is fixed before the first timer fires, and timers set again on the way count too. With a
// period of 100 first due at 100, RunFor(250) from time 0 fires at 100 and 200, then moves the
// clock on to 250.
void TestWindowHost::RunFor(std::uint64_t ms) {
    const std::uint64_t until = m_clock.Now() + ms;
    while (FireNextTimer(until)) {
    }
    m_clock.AdvanceTo(until);
}

// Tests the condition before the first timer and again after each one, so the clock stays at the
// event that fulfilled it. At the limit it is tested once more, since it may depend on the time
// itself.
bool TestWindowHost::RunUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
    const std::uint64_t until = m_clock.Now() + limitMs;
    while (!done()) {
        if (!FireNextTimer(until)) {
            m_clock.AdvanceTo(until);
            return done();
        }
    }
    return true;
}

bool TestWindowHost::FireNextTimer(std::uint64_t until) {
    const Timer* next = nullptr;
    unsigned nextId = 0;
    for (const auto& [id, timer] : m_timers) {
        // The strict comparison lets the lower id win when two timers are due together, as the map
        // is walked in id order.
        if (timer.due <= until && (next == nullptr || timer.due < next->due)) {
            next = &timer;
            nextId = id;
        }
    }
    if (next == nullptr) return false;
    m_clock.AdvanceTo(next->due);
    // A window timer fires again one period after this event unless its handler resets it.
    m_timers[nextId].due = m_clock.Now() + next->period;
    // Dispatch comes after the new due time is stored, so a KillTimer or SetTimer in the handler
    // has the last word. Storing it afterwards through m_timers[nextId] would bring a killed timer
    // back.
    if (dispatch) dispatch(Message{MessageKind::kTimer, 0, nextId, 0});
    return true;
}

void TestWindowHost::Click(int id) {
    ControlState& state = Control(id);
    if (!state.enabled) return;  // a disabled control takes no click
    // The toggle precedes the message, so the handler already reads the new state through
    // GetCheck.
    if (state.autoCheck) state.check = state.check ? 0 : 1;
    if (dispatch) dispatch(Message{MessageKind::kButtonClicked, id, 0, 0});
}

bool TestWindowHost::HasControl(int id) const {
    return m_controls.count(id) != 0;
}

std::wstring TestWindowHost::GetText(int id) const {
    return HasControl(id) ? Control(id).text : std::wstring{};
}

void TestWindowHost::SetText(int id, const std::wstring& text) {
    if (!HasControl(id)) return;
    ControlState& state = Control(id);
    state.text = text;
    state.textHistory.push_back(text);
}

void TestWindowHost::Enable(int id, bool enabled) {
    if (HasControl(id)) Control(id).enabled = enabled;
}

void TestWindowHost::Show(int id, bool visible) {
    if (HasControl(id)) Control(id).visible = visible;
}

int TestWindowHost::GetCheck(int id) const {
    return HasControl(id) ? Control(id).check : 0;
}

void TestWindowHost::SetCheck(int id, int state) {
    if (HasControl(id)) Control(id).check = state;
}

std::wstring TestWindowHost::GetComboSelection(int id) const {
    if (!HasControl(id)) return {};
    const ControlState& state = Control(id);
    if (state.selectedItem < 0 || state.selectedItem >= static_cast<int>(state.items.size())) {
        return {};
    }
    return state.items[static_cast<std::size_t>(state.selectedItem)];
}

// Ignores case and makes two passes, first for an item equal to the text, then for one that begins
// with it. With items COM10 and COM1, "com1" selects COM1 although COM10 comes first. Without a
// match the selection stays as it was, and no message is dispatched in either case.
bool TestWindowHost::SelectComboItem(int id, const std::wstring& prefix) {
    if (!HasControl(id)) return false;
    ControlState& state = Control(id);
    for (bool whole : {true, false}) {
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            const std::wstring& item = state.items[i];
            // The length test also keeps item[c] within bounds in the loop below.
            if (item.size() < prefix.size() || (whole && item.size() != prefix.size())) continue;
            bool match = true;
            for (std::size_t c = 0; c < prefix.size() && match; ++c) {
                match = std::towupper(static_cast<wint_t>(item[c])) ==
                        std::towupper(static_cast<wint_t>(prefix[c]));
            }
            if (match) {
                state.selectedItem = static_cast<int>(i);
                state.text = item;
                return true;
            }
        }
    }
    return false;
}

void TestWindowHost::SetComboItems(int id, const std::vector<platform::ComboItem>& items) {
    if (!HasControl(id)) return;
    ControlState& state = Control(id);
    state.items.clear();
    state.itemsEnabled.clear();
    for (const platform::ComboItem& item : items) {
        state.items.push_back(item.text);
        state.itemsEnabled.push_back(item.enabled);
    }
    // The old index and text belong to the replaced list, so both are reset.
    state.selectedItem = -1;
    state.text.clear();
}

void TestWindowHost::SetFocus(int id) {
    focus = id;
}

// A negative position means the end of the text, and larger ones are cut to it: for five
// characters, (0, -1) gives 0 to 5 and (2, 9) gives 2 to 5.
void TestWindowHost::SetSelection(int id, int start, int end) {
    if (!HasControl(id)) return;
    ControlState& state = Control(id);
    const int length = static_cast<int>(state.text.size());
    state.selStart = start < 0 ? length : std::min(start, length);
    state.selEnd = end < 0 ? length : std::min(end, length);
}

void TestWindowHost::AppendAtEnd(int id, const std::wstring& text) {
    if (!HasControl(id)) return;
    ControlState& state = Control(id);
    state.text += text;
    // Leaves an empty selection behind the added text; textHistory gets no entry.
    state.selStart = state.selEnd = static_cast<int>(state.text.size());
}

void TestWindowHost::UpdateNow(int id) {
    if (HasControl(id)) Control(id).drawnTexts.push_back(Control(id).text);
}

platform::Size TestWindowHost::GetClientSize(int id) const {
    return HasControl(id) ? Control(id).clientSize : platform::Size{};
}

void TestWindowHost::SetDefaultCharFormat(int id, const platform::CharFormat& format) {
    if (HasControl(id)) Control(id).charFormat = format;
}

void TestWindowHost::SetBackgroundColour(int id, platform::Rgb colour) {
    if (HasControl(id)) Control(id).background = colour;
}

bool TestWindowHost::SetButtonBitmap(int id, int bitmapId) {
    if (!HasControl(id)) return false;
    Control(id).bitmap = bitmapId;
    return true;
}

void TestWindowHost::AppendSystemMenuSeparator() {
    systemMenu.emplace_back(0u, L"");
}

void TestWindowHost::AppendSystemMenuItem(unsigned command, const std::wstring& text) {
    systemMenu.emplace_back(command, text);
}

std::wstring TestWindowHost::LoadStringResource(int stringId) const {
    return std::wstring(resources::StringResource(stringId));
}

void TestWindowHost::SetIcons(int iconId) {
    icons = iconId;
}

void TestWindowHost::SetClientHeight(int height) {
    clientHeight = height;
    clientHeightHistory.push_back(height);
}

platform::Size TestWindowHost::GetWindowClientSize() const {
    return {DluToPixelsX(resources::ControllerDialog().cx), clientHeight};
}

// Only records the result: timers keep running until they are killed.
void TestWindowHost::EndDialog(int result) {
    ended = true;
    endResult = result;
}

// Time passes first, then onBox runs, and only then is the answer taken, so onBox can still queue
// the answer for this very box.
int TestWindowHost::ShowMessageBox(const std::wstring& text, unsigned type) {
    MessageBoxRecord record{text, type, 0};
    // A modal box keeps the window's timers running.
    if (boxOpenMs > 0) RunFor(boxOpenMs);
    if (onBox) onBox(record);
    if (!boxAnswers.empty()) {
        record.answer = boxAnswers.front();
        boxAnswers.pop_front();
    } else {
        // The mask strips the other flags in type, such as an icon, before the button set is
        // compared.
        record.answer = (type & platform::mb::kButtonMask) == platform::mb::kYesNo
                            ? platform::kIdYes
                            : platform::kIdOk;
    }
    boxes.push_back(record);
    return record.answer;
}

platform::SaveDialogOutcome TestWindowHost::SaveFileDialog(
    const platform::SaveDialogRequest& request, std::wstring& chosenPath) {
    saveRequests.push_back(request);
    // With any other outcome chosenPath keeps the caller's value.
    if (saveOutcome == platform::SaveDialogOutcome::kOk) chosenPath = savePath;
    return saveOutcome;
}

// Setting a running timer again restarts it: a period of 500 set at 0 and again at 300 is next due
// at 800. The period must be above 0, or the timer is due again at the same moment and RunFor
// cannot get past it unless the handler stops it.
void TestWindowHost::SetTimer(unsigned id, unsigned periodMs) {
    m_timers[id] = Timer{periodMs, m_clock.Now() + periodMs};
}

void TestWindowHost::KillTimer(unsigned id) {
    m_timers.erase(id);
}

std::int16_t TestWindowHost::GetKeyState(int virtualKey) const {
    auto it = keyStates.find(virtualKey);
    return it == keyStates.end() ? std::int16_t{0} : it->second;
}

// Fires no timers by itself; what happens during a long handler is up to onPump.
bool TestWindowHost::PumpMessages() {
    if (onPump) onPump();
    return true;
}

void TestWindowHost::Beep(unsigned frequencyHz, unsigned durationMs) {
    beeps.emplace_back(frequencyHz, durationMs);
    // Time passes as in a blocking beep, without firing timers; one that falls due meanwhile waits
    // for the next FireNextTimer call.
    m_clock.Advance(durationMs);
}

}  // namespace testhost
