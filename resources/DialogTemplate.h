// Dialog templates as data: the one description of the controller window and the About box
// that every front end builds its window from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace resources {

enum class ControlKind {
    kPushButton,
    kCheckBox,
    kEdit,
    kRichEdit,
    kComboBox,
    kUpDown,
    kLabel,
    kGroupBox,
    kIcon,
};

// Style flags, independent of any toolkit; each front end maps them to its own.
namespace style {
constexpr std::uint32_t kHidden = 1u << 0;  // created invisible
constexpr std::uint32_t kTabStop = 1u << 1;
constexpr std::uint32_t kBorder = 1u << 2;
constexpr std::uint32_t kReadOnly = 1u << 3;
constexpr std::uint32_t kMultiLine = 1u << 4;
constexpr std::uint32_t kVScroll = 1u << 5;
constexpr std::uint32_t kAutoHScroll = 1u << 6;
constexpr std::uint32_t kDefault = 1u << 7;  // default push button
constexpr std::uint32_t kBitmap = 1u << 8;   // button shows a bitmap instead of its caption
constexpr std::uint32_t kRightAlign = 1u << 9;
constexpr std::uint32_t kNoPrefix = 1u << 10;  // '&' shown as is
constexpr std::uint32_t kDropDownList = 1u << 11;
constexpr std::uint32_t kHorizontal = 1u << 12;
constexpr std::uint32_t kArrowKeys = 1u << 13;
constexpr std::uint32_t kAutoCheck = 1u << 14;
constexpr std::uint32_t kPushLike = 1u << 15;
constexpr std::uint32_t kWantReturn = 1u << 16;
constexpr std::uint32_t kVCenter = 1u << 17;
}  // namespace style

struct DluRect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct ControlTemplate {
    int id;  // -1 for labels and frames without an id
    ControlKind kind;
    std::wstring_view caption;
    DluRect rect;
    std::uint32_t styles;
};

struct DialogTemplate {
    int id;
    std::wstring_view caption;
    std::wstring_view fontFace;
    int fontPoints;
    int cx, cy;                                 // DLU
    bool appWindow;                             // taskbar button
    std::span<const ControlTemplate> controls;  // in template (tab) order
};

constexpr int kIdStatic = -1;

const DialogTemplate& ControllerDialog();  // template 102
const DialogTemplate& AboutDialog();       // template 100
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

}  // namespace resources
