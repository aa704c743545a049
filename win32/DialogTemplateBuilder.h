// In-memory dialog templates (DLGTEMPLATEEX) built from the resources/ table, so the Win32
// window and the other front ends are made from one description.
#pragma once

#include <windows.h>

#include <vector>

#include "resources/DialogTemplate.h"

namespace win32 {

// Window class, style and extended style of one control of the table.
struct ControlStyle {
    const wchar_t* className;  // registered class name
    WORD classAtom;            // predefined class ordinal (button, edit, static, combo), or 0
    DWORD style;
    DWORD exStyle;
};

ControlStyle StyleOf(const resources::ControlTemplate& control);

// The dialog's own style: pop-up, visible, caption, system menu, modal frame and the 8-point
// shell font; app-window dialogs get a taskbar button.
DWORD DialogStyle();
DWORD DialogExStyle(const resources::DialogTemplate& dialog);

// The template in DLGTEMPLATEEX form, DWORD-aligned, ready for CreateDialogIndirectParamW.
// Icon controls show icon resource `iconId`.
std::vector<DWORD> BuildDialogTemplate(const resources::DialogTemplate& dialog, WORD iconId);

}  // namespace win32
