/*
 * Lets a dialog run without a window: timers that fire reach it as messages through dispatch, and
 * message boxes are counted and answered at once.
 */
#include "HeadlessHost.h"

#include "resources/DialogTemplate.h"
#include "resources/MemoryControls.h"

namespace bench {

HeadlessHost::HeadlessHost(platform::IClock& clock)
    : MemoryWindowHost(clock, resources::MemoryControls(resources::ControllerDialog())) {}

void HeadlessHost::OnTimer(unsigned id) {
    if (dispatch) dispatch(Message{MessageKind::kTimer, 0, id, 0});
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, std::uint32_t limitMs) {
    const std::uint32_t start = Clock().GetTickCount();
    while (!done()) {
        // The condition is tested before the limit, so one met by a late last timer still returns
        // true. A single slow timer can overrun limitMs.
        if (Clock().GetTickCount() - start > limitMs || !FireNext()) return false;
    }
    return true;
}

int HeadlessHost::ShowMessageBox(const std::wstring&, unsigned type) {
    ++messageBoxes;
    return (type & platform::mb::kButtonMask) == platform::mb::kYesNo ? platform::kIdYes
                                                                      : platform::kIdOk;
}

}  // namespace bench
