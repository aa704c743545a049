/*
 * Stands in for a real window by turning the dialog's calls into callbacks and prepared answers.
 * Timers and clicks travel to the dialog through `dispatch`, while log text, message boxes, pump
 * points and beeps travel out to whoever set the matching function. An event whose callback is
 * unset is dropped, so `dispatch` must be set before timers or clicks matter.
 */
#include "ConsoleHost.h"

#include "resources/DialogTemplate.h"
#include "resources/MemoryControls.h"
#include "window/ControlIds.h"

namespace cli {

ConsoleHost::ConsoleHost(platform::IClock& clock)
    : MemoryWindowHost(clock, resources::MemoryControls(resources::ControllerDialog())) {}

void ConsoleHost::OnTimer(unsigned id) {
    if (dispatch) dispatch(Message{MessageKind::kTimer, 0, id, 0});
}

void ConsoleHost::Click(int id) {
    if (dispatch) dispatch(Message{MessageKind::kButtonClicked, id, 0, 0});
}

void ConsoleHost::OnTextSet(int id, const std::wstring& text) {
    // Setting the box to empty text is not reported, so clearing the log does not reach the
    // listener as output.
    if (id == ids::kLogBox && onLogText && !text.empty()) onLogText(text);
}

void ConsoleHost::OnTextAppended(int id, const std::wstring& text) {
    if (id == ids::kLogBox && onLogText) onLogText(text);
}

int ConsoleHost::ShowMessageBox(const std::wstring& text, unsigned type) {
    if (answerBox) return answerBox(text, type);
    if (onUnansweredBox) onUnansweredBox(text);
    // The type also carries other flags, so only its button bits are compared.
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
    // No prepared path counts as the user cancelling, and `chosenPath` is left as it was.
    if (savePath.empty()) return platform::SaveDialogOutcome::kCancelled;
    chosenPath = savePath;
    return platform::SaveDialogOutcome::kOk;
}

std::int16_t ConsoleHost::GetKeyState(int virtualKey) const {
    // The high bit marks a key as held, as in the Windows call of this name. Every key but Shift
    // reads as up.
    if (virtualKey == platform::kVkShift && shiftDown) return static_cast<std::int16_t>(0x8000);
    return 0;
}

bool ConsoleHost::PumpMessages() {
    if (onPump) onPump();
    return true;
}

void ConsoleHost::Beep(unsigned, unsigned durationMs) {
    // The wait takes the place of the sound, so a handler that paces itself by beeps still lets
    // time pass on its clock.
    Clock().Sleep(durationMs);
    if (onBeep) onBeep();
}

}  // namespace cli
