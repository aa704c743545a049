// Dialog units: a template gives positions in quarters of the dialog font's average character
// width and eighths of its height; the window places controls in pixels.
#pragma once

#include <QFont>
#include <QRect>

#include "resources/DialogTemplate.h"

namespace qthost {

struct BaseUnits {
    int x = 0;  // average character width, pixels
    int y = 0;  // character height, pixels
};

// The template's font, or the desktop's general font at the template's size where the
// template's face does not exist here (there is no "MS Shell Dlg" on Linux).
QFont DialogFont(const resources::DialogTemplate& dialog);

// Average width of the 52 letters, rounded, and the font's height, as dialog units define them.
BaseUnits DialogBaseUnits(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// Each of x, y, width and height scaled on its own, as the dialog manager does.
QRect DluToPixels(const resources::DluRect& rect, BaseUnits units);
int DluToPixelsX(int dlu, BaseUnits units);
int DluToPixelsY(int dlu, BaseUnits units);

}  // namespace qthost
