// Where the live chart window puts its row of buttons and what size it opens at, at a DPI: the
// lengths of 96 DPI grown in step with the display's scaling.
#pragma once

#include <windows.h>

#include <array>

namespace win32 {

struct ChartWindowLayout {
    int barHeight = 0;              // the row of buttons above the chart
    std::array<RECT, 4> buttons{};  // "Whole session", "Pause", "Save picture...", "Save values..."
    SIZE window{};                  // the size the window opens at
    double chartScale = 1;          // the chart's lengths against 96 DPI
};

ChartWindowLayout LayOutChartWindow(UINT dpi);

}  // namespace win32
