/*
 * Turns a dialog template into starting control states, in template order, leaving out entries
 * that carry the shared kIdStatic id.
 */
#include "resources/MemoryControls.h"

#include "resources/ResourceIds.h"

namespace resources {

std::vector<platform::MemoryControl> MemoryControls(const DialogTemplate& dialog) {
    std::vector<platform::MemoryControl> controls;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == kIdStatic) continue;
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements, so each state is filled within its own pass.
        platform::MemoryControl& state = controls.emplace_back();
        state.id = control.id;
        state.visible = (control.styles & style::kHidden) == 0;
        if (control.kind != ControlKind::kEdit && control.kind != ControlKind::kRichEdit) {
            state.text = std::wstring(control.caption);
        }
        if (control.kind == ControlKind::kComboBox) {
            state.combo = true;
            for (std::wstring_view item : kLinkChoices) state.items.emplace_back(item);
        }
    }
    return controls;
}

}  // namespace resources
