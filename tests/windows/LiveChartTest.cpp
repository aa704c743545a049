// The Win32 live chart window: fed through the controller window's sink slot while open, drawn
// with GDI with each series' line in its panel, saved as PNG, and fed no more once closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "chart/Series.h"
#include "platform/test/VirtualClock.h"
#include "platform/win32/Win32FileSystem.h"
#include "win32/ChartPainter.h"
#include "win32/Win32WindowHost.h"
#include "window/ControlIds.h"

namespace {

TEST(Win32LiveChart, DrawsEachSeriesInItsPanelWhileOpen) {
    testhost::VirtualClock clock;
    win32::Win32FileSystem files;
    win32::Win32WindowHost host(::GetModuleHandleW(nullptr), L"QuiveltaUSB");
    platform::ILiveValueSink* sink = nullptr;
    host.ShowLiveChart({&sink, clock, files});
    ASSERT_NE(sink, nullptr);
    win32::LiveChartWindow* chartWindow = host.LiveChart();
    ASSERT_NE(chartWindow, nullptr);
    ASSERT_TRUE(chartWindow->IsOpen());

    // Forty rounds of the poll cycle: the tank warming, the frequency rising.
    for (int r = 0; r < 40; ++r) {
        const std::wstring values[] = {std::to_wstring(25 + r) + L".0\u00B0C",
                                       L"31.5\u00B0C",
                                       L"48.2,52.7",
                                       L"12.5",
                                       L"0.82,1.31",
                                       std::to_wstring(40000 + 10 * r)};
        const int boxes[] = {ids::kTankTemp, ids::kPcbTemp, ids::kPreregVolts,
                             ids::kPhase,    ids::kCurrent, ids::kFrequency};
        for (int i = 0; i < 6; ++i) {
            clock.Advance(100);
            sink->OnLiveValue(boxes[i], &values[i]);
        }
        clock.Advance(500);
    }
    ASSERT_EQ(chartWindow->Values().Rounds().size(), 40u);

    const chart::Scene scene = chartWindow->CurrentScene();
    const int width = static_cast<int>(scene.width);
    const int height = static_cast<int>(scene.height);
    ASSERT_GT(width, 200);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    win32::PaintScene(dc, scene);
    for (const chart::SeriesInfo& series : chart::kSeries) {
        const chart::Rect& plot = scene.plots[static_cast<std::size_t>(series.panel)];
        const COLORREF colour = RGB(series.colour.r, series.colour.g, series.colour.b);
        int found = 0;
        for (int y = static_cast<int>(plot.y); y < static_cast<int>(plot.Bottom()); ++y) {
            for (int x = static_cast<int>(plot.x); x < static_cast<int>(plot.Right()); ++x) {
                found += ::GetPixel(dc, x, y) == colour;
            }
        }
        EXPECT_GT(found, 20) << series.key;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);

    const std::string png = win32::ScenePng(scene);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    ::SendMessageW(chartWindow->Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(sink, nullptr);
    EXPECT_FALSE(chartWindow->IsOpen());
}

}  // namespace
