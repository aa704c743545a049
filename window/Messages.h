// Window messages as the front ends hand them to the controller dialog.
#pragma once

#include <cstdint>

enum class MessageKind {
    kSysCommand,  // param: command id
    kPaint,
    kQueryDragIcon,
    kTimer,          // param: timer id
    kButtonClicked,  // id: control
    kCtlColor,       // id: control being drawn
    kSelChange,      // id: combo box
    kDeltaPos,       // id: up-down control; delta: proposed change
    kKeyDown,        // param: virtual key
    kDropDown,       // id: combo box whose list is about to open
    kDeviceChange,   // param: kDeviceArrival or kDeviceRemoval; a cleaner may have come or gone
};

constexpr unsigned kDeviceArrival = 1;
constexpr unsigned kDeviceRemoval = 0;

struct Message {
    MessageKind kind;
    int id = 0;
    unsigned param = 0;
    int delta = 0;
};

// handled false asks the front end for its default processing. For kCtlColor, result 1 asks
// it to draw the control with the fixed-pitch system font; for kQueryDragIcon, result is the
// icon id.
struct DispatchResult {
    bool handled = false;
    std::intptr_t result = 0;
};
