/*
 * Holds both dialogs as constant tables that the form builder walks from first entry to last. The
 * order of entries therefore decides the tab order, and moving a line changes how the keyboard
 * steps through the window. Positions and sizes are in dialog units, which scale with the font
 * named in the template, so they are not pixels. Callers get references to the tables and can look
 * up a single entry by its id.
 */
#include "resources/DialogTemplate.h"

#include "resources/ResourceIds.h"

namespace resources {

namespace {

using K = ControlKind;
using namespace style;

// The style combinations that recur in the controller's table; a further flag is added in the
// entry itself, as Close adds kDefault.
constexpr std::uint32_t kButton = kTabStop;
// kAutoHScroll reaches the multi-line log box through this set too, and there it turns line
// wrapping off in the Qt form.
constexpr std::uint32_t kTextBox = kTabStop | kBorder | kAutoHScroll;
// Keeps the tab stop, so a read-only box can still take the focus, for instance to select and copy
// its text.
constexpr std::uint32_t kReadOnlyBox = kTextBox | kReadOnly;
// Used by controls 1029 to 1032, the same numbers under which KeyBitmap draws the key faces. Their
// captions hold the matching sign as text.
constexpr std::uint32_t kKey = kTabStop | kBitmap;
// The two buttons with this style are 30 units high where Close has 14, which leaves room for the
// caption to be wrapped.
constexpr std::uint32_t kTwoLineButton = kTabStop | kMultiLine;

// Template order: the tab stops in tab order, then the controls that take no focus.
constexpr ControlTemplate kControllerControls[] = {
    {2, K::kPushButton, L"Close", {267, 89, 54, 14}, kButton | kDefault},
    {1005, K::kEdit, L"", {9, 121, 307, 105}, kReadOnlyBox | kMultiLine | kVScroll},
    {1007, K::kPushButton, L"Get ESN", {7, 233, 50, 14}, kButton},
    {1008, K::kEdit, L"", {59, 233, 57, 14}, kTextBox},
    {1011, K::kPushButton, L"Set time", {267, 55, 54, 14}, kButton},
    {1012, K::kPushButton, L"Get HS limit", {7, 248, 50, 14}, kButton},
    {1013, K::kEdit, L"", {59, 248, 57, 14}, kTextBox},
    {1015, K::kPushButton, L"Get empty F", {7, 263, 50, 14}, kButton},
    {1016, K::kEdit, L"", {59, 263, 57, 14}, kTextBox},
    {1019, K::kPushButton, L"Save all settings to flash", {121, 233, 50, 30}, kTwoLineButton},
    {1020,
     K::kPushButton,
     L"Reboot PIC and re-read flash memory",
     {121, 264, 50, 30},
     kTwoLineButton},
    {1023, K::kPushButton, L"Enter", {125, 309, 26, 14}, kButton},
    {1024, K::kPushButton, L"Exit", {155, 309, 26, 14}, kButton},
    {1025, K::kPushButton, L"Get power cal", {7, 292, 50, 14}, kButton},
    {1026, K::kEdit, L"", {59, 292, 57, 14}, kTextBox},
    {1031, K::kPushButton, L">", {95, 58, 35, 17}, kKey},
    {1034, K::kEdit, L"", {57, 97, 22, 14}, kReadOnlyBox},
    {1035, K::kPushButton, L"Save log", {119, 97, 36, 14}, kButton},
    {1033, K::kPushButton, L"Get temp cal", {7, 307, 50, 14}, kButton},
    {1036, K::kEdit, L"", {59, 307, 57, 14}, kTextBox},
    {1038, K::kEdit, L"", {256, 253, 58, 14}, kReadOnlyBox},
    {1039, K::kEdit, L"", {256, 268, 58, 14}, kReadOnlyBox},
    {1040, K::kPushButton, L"Run", {219, 233, 50, 14}, kButton},
    {1042, K::kPushButton, L"Stop", {270, 233, 50, 14}, kButton},
    {1043, K::kPushButton, L"Clear log", {200, 97, 50, 14}, kButton},
    {1044, K::kEdit, L"", {256, 283, 58, 14}, kReadOnlyBox},
    {1045, K::kEdit, L"", {256, 298, 58, 14}, kReadOnlyBox},
    {1046, K::kEdit, L"", {256, 313, 58, 14}, kReadOnlyBox},
    {1047, K::kEdit, L"", {256, 328, 58, 14}, kReadOnlyBox},
    {1049, K::kEdit, L"", {256, 343, 58, 14}, kReadOnlyBox},
    {1050, K::kEdit, L"", {282, 23, 40, 14}, kReadOnlyBox},
    {1053, K::kPushButton, L"Reset defaults", {267, 72, 54, 14}, kButton},
    {1048, K::kPushButton, L"Get model", {7, 322, 50, 14}, kButton},
    {1051, K::kEdit, L"", {59, 322, 57, 14}, kTextBox},
    {1055, K::kPushButton, L"Get run time", {7, 337, 50, 14}, kButton},
    {1056, K::kEdit, L"", {59, 337, 57, 14}, kTextBox},
    {1058, K::kPushButton, L"Get first date", {7, 352, 50, 14}, kButton},
    {1059, K::kEdit, L"", {59, 352, 57, 14}, kTextBox},
    {1062, K::kComboBox, L"", {275, 7, 48, 58}, kTabStop | kDropDownList | kVScroll},
    {1066, K::kPushButton, L"Abort", {157, 97, 35, 14}, kButton},
    {1028, K::kRichEdit, L"", {42, 9, 201, 45}, kTabStop | kReadOnly | kMultiLine | kBorder},
    {1030, K::kPushButton, L"-", {163, 58, 35, 17}, kKey},
    {1029, K::kPushButton, L"+", {218, 58, 35, 17}, kKey},
    {1017, K::kPushButton, L"Get upper F", {7, 277, 50, 14}, kButton},
    {1018, K::kEdit, L"", {59, 277, 57, 14}, kTextBox},
    {1037, K::kPushButton, L"View log", {81, 97, 36, 14}, kButton},
    {1072, K::kPushButton, L"x", {316, 122, 10, 10}, kButton},
    {1073, K::kCheckBox, L"Monitor", {173, 234, 41, 13}, kTabStop | kAutoCheck | kPushLike},
    {1032, K::kPushButton, L"<", {36, 58, 35, 17}, kKey},
    {1064, K::kUpDown, L"", {165, 76, 86, 6}, kHorizontal | kArrowKeys},
    {1052, K::kGroupBox, L"", {-1, -1, 327, 120}, kHidden},
    {1054, K::kGroupBox, L"", {-1, -1, 327, 231}, kHidden},
    {kIdStatic, K::kLabel, L"Firmware", {249, 25, 30, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"Start", {48, 76, 17, 8}, 0},
    {kIdStatic, K::kLabel, L"Mode", {109, 77, 18, 8}, 0},
    {kIdStatic, K::kLabel, L"Stop", {48, 84, 16, 8}, 0},
    {kIdStatic, K::kLabel, L"Records", {30, 100, 27, 8}, 0},
    {kIdStatic, K::kLabel, L"PCB temp", {218, 255, 32, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"Tank temp", {219, 271, 34, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"Pre-reg volts V,Vpk", {178, 286, 73, 8}, kRightAlign},
    {kIdStatic, K::kGroupBox, L"Service mode", {121, 298, 63, 31}, 0},
    {kIdStatic, K::kLabel, L"Phase", {234, 300, 20, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"Current I,Ipk", {194, 314, 59, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"Frequency", {218, 330, 35, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"minutes", {119, 339, 26, 8}, 0},
    {kIdStatic, K::kLabel, L"Interface version", {196, 344, 56, 8}, kRightAlign},
    {kIdStatic, K::kLabel, L"yymmdd", {62, 366, 28, 8}, 0},
};

// QUIVELTA_VERSION has to be a string literal, because it is joined to the wide literal before it
// at compile time. The entries without an id cannot be found by FindControl; only the OK button
// can.
constexpr ControlTemplate kAboutControls[] = {
    {kIdStatic, K::kIcon, L"", {14, 14, 20, 20}, 0},
    {kIdStatic, K::kLabel, L"QuiveltaUSB, Version " QUIVELTA_VERSION, {42, 14, 135, 8}, kNoPrefix},
    {kIdStatic, K::kLabel, L"Service tool for the Quivelta cleaner", {42, 26, 135, 8}, kNoPrefix},
    {1, K::kPushButton, L"OK", {127, 40, 50, 14}, kTabStop | kDefault},
};

// The size, 326 by 382 units, has to enclose the entries above: the "x" button starts at 316 and
// is 10 wide, so it ends exactly at the right edge. A control moved further out would be cut off,
// since the Qt form fixes the window at this size.
constexpr DialogTemplate kController{
    kIddController, L"Quivelta USB controller", L"MS Shell Dlg", 8, 326, 382,
    true,           kControllerControls};
// Unlike the controller, this one asks for no taskbar button.
constexpr DialogTemplate kAbout{kIddAbout, L"About QuiveltaUSB", L"MS Shell Dlg", 8, 184, 62,
                                false,     kAboutControls};

}  // namespace

// The table is a compile-time constant with static storage, so the reference, and pointers to its
// entries, stay valid for the whole run.
const DialogTemplate& ControllerDialog() {
    return kController;
}
const DialogTemplate& AboutDialog() {
    return kAbout;
}

// Returns the first entry with this id, or null when the dialog has none: id 1 finds OK in the
// About box but nothing in the controller, whose Close button has id 2.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
    for (const ControlTemplate& control : dialog.controls) {
        // kIdStatic never matches, since it marks entries without an id and many share it.
        if (control.id == id && id != kIdStatic) return &control;
    }
    return nullptr;
}

}  // namespace resources
