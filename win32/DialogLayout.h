// Lays a dialog out from its template at a given DPI as the dialog manager does when it makes
// the dialog: the template's font at that DPI gives the dialog base units (the average width of
// the Latin letters and the font's height), which turn dialog units into pixels.
#pragma once

#include <windows.h>

#include "resources/DialogTemplate.h"

namespace win32 {

struct BaseUnits {
    int cx = 0;  // pixels per 4 horizontal dialog units
    int cy = 0;  // pixels per 8 vertical dialog units
};

BaseUnits BaseUnitsOf(HFONT font);
RECT DluToPixels(const resources::DluRect& rect, BaseUnits units);
// The template's font at `dpi` in the face and style of `model` (the font the dialog manager
// made for the template). The caller owns it.
HFONT CreateTemplateFont(HFONT model, int points, UINT dpi);
// Moves and sizes every control of `dialog` to its place in `dialogTemplate` at `units` and
// gives it `font`. The controls are the dialog's children in template order.
void PlaceControls(HWND dialog, const resources::DialogTemplate& dialogTemplate, BaseUnits units,
                   HFONT font);
// Widens each label and one-line push button whose text is wider than it, away from the side its
// text keeps to: text does not grow in step with the dialog units, so at some DPIs a caption
// that fits at 96 DPI would wrap or be cut.
void WidenToText(HWND dialog, const resources::DialogTemplate& dialogTemplate, UINT dpi);
// The client size of the whole template at `units`.
SIZE TemplateClientSize(const resources::DialogTemplate& dialogTemplate, BaseUnits units);

}  // namespace win32
