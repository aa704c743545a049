/*
 * Scales a fixed 96 DPI design to another DPI, length by length, and hands back plain numbers
 * without touching a window.
 */
#include "win32/ChartWindowLayout.h"

#include "win32/Dpi.h"

namespace win32 {

namespace {

int Scaled(int length, UINT dpi) {
    return ::MulDiv(length, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

}  // namespace

ChartWindowLayout LayOutChartWindow(UINT dpi) {
    if (dpi == 0) dpi = kDefaultDpi;
    // At 96 DPI: buttons 24 px high, 4 px inside the row, 6 px apart.
    struct Span {
        int x, width;
    };
    constexpr Span kButtons[] = {{8, 110}, {124, 70}, {200, 110}, {316, 110}};
    ChartWindowLayout layout;
    layout.barHeight = Scaled(32, dpi);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        // Left edge and width are rounded apart, so equal design widths stay equal: at 120 DPI the
        // first button runs from 10 to 10 + 138 = 148.
        const int x = Scaled(kButtons[i].x, dpi);
        layout.buttons[i] = {x, Scaled(4, dpi), x + Scaled(kButtons[i].width, dpi),
                             Scaled(28, dpi)};
    }
    layout.window = {Scaled(960, dpi), Scaled(760, dpi)};
    layout.chartScale = static_cast<double>(dpi) / kDefaultDpi;
    return layout;
}

}  // namespace win32
