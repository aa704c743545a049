// The Win32 live chart window: fed through the controller window's sink slot while open, drawn
// with GDI with each series' line in its panel, saved as PNG, and fed no more once closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "chart/Series.h"
#include "platform/test/VirtualClock.h"
#include "platform/win32/Win32FileSystem.h"
#include "win32/ChartPainter.h"
#include "win32/ChartWindowLayout.h"
#include "win32/Dpi.h"
#include "win32/Win32WindowHost.h"
#include "window/ControlIds.h"

namespace {

// A window host with its live chart open, fed through `sink`.
struct OpenChart {
    testhost::VirtualClock clock;
    win32::Win32FileSystem files;
    win32::Win32WindowHost host{::GetModuleHandleW(nullptr), L"QuiveltaUSB"};
    platform::ILiveValueSink* sink = nullptr;

    OpenChart() { host.ShowLiveChart({&sink, clock, files}); }
};

TEST(Win32LiveChart, DrawsEachSeriesInItsPanelWhileOpen) {
    OpenChart chart;
    ASSERT_NE(chart.sink, nullptr);
    win32::LiveChartWindow* chartWindow = chart.host.LiveChart();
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
            chart.clock.Advance(100);
            chart.sink->OnLiveValue(boxes[i], &values[i]);
        }
        chart.clock.Advance(500);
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
    EXPECT_EQ(chart.sink, nullptr);
    EXPECT_FALSE(chartWindow->IsOpen());
}

TEST(Win32LiveChart, AsksForAPictureAtMostEveryTwoSeconds) {
    OpenChart chart;
    ASSERT_NE(chart.sink, nullptr);
    HWND window = chart.host.LiveChart()->Window();
    const std::wstring value = L"40000";
    // Whether a value at `afterMs` from the last leaves the chart area to be drawn again.
    const auto asksToDraw = [&](unsigned afterMs) {
        ::ValidateRect(window, nullptr);
        chart.clock.Advance(afterMs);
        chart.sink->OnLiveValue(ids::kFrequency, &value);
        return ::GetUpdateRect(window, nullptr, FALSE) != FALSE;
    };
    EXPECT_TRUE(asksToDraw(100));  // the first value
    // The values of the next two seconds wait for the picture after them.
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(asksToDraw(100)) << i;
    EXPECT_TRUE(asksToDraw(100));
    EXPECT_FALSE(asksToDraw(100));
    ::SendMessageW(window, WM_CLOSE, 0, 0);
}

struct LayoutCase {
    UINT dpi;
    int barHeight;
    RECT buttons[4];
    SIZE window;
    double chartScale;
};
// The row of buttons at 96 DPI is 32 px: buttons 24 px high at y 4, at x 8, 124, 200 and 316,
// 110, 70, 110 and 110 px wide; the window opens at 960 x 760. Other DPIs grow them in step.
constexpr LayoutCase kLayouts[] = {
    {96,
     32,
     {{8, 4, 118, 28}, {124, 4, 194, 28}, {200, 4, 310, 28}, {316, 4, 426, 28}},
     {960, 760},
     1.0},
    {144,
     48,
     {{12, 6, 177, 42}, {186, 6, 291, 42}, {300, 6, 465, 42}, {474, 6, 639, 42}},
     {1440, 1140},
     1.5},
    {192,
     64,
     {{16, 8, 236, 56}, {248, 8, 388, 56}, {400, 8, 620, 56}, {632, 8, 852, 56}},
     {1920, 1520},
     2.0},
};

TEST(Win32LiveChart, LaysItsButtonsAndChartOutAtTheDpi) {
    for (const LayoutCase& c : kLayouts) {
        const win32::ChartWindowLayout layout = win32::LayOutChartWindow(c.dpi);
        EXPECT_EQ(layout.barHeight, c.barHeight) << c.dpi;
        for (int i = 0; i < 4; ++i) {
            const RECT& got = layout.buttons[static_cast<std::size_t>(i)];
            EXPECT_TRUE(::EqualRect(&got, &c.buttons[i]))
                << c.dpi << " DPI button " << i << ": " << got.left << ' ' << got.top << ' '
                << got.right << ' ' << got.bottom;
        }
        EXPECT_EQ(layout.window.cx, c.window.cx) << c.dpi;
        EXPECT_EQ(layout.window.cy, c.window.cy) << c.dpi;
        EXPECT_EQ(layout.chartScale, c.chartScale) << c.dpi;
    }
}

TEST(Win32LiveChart, LaysItselfOutAgainWhenItsDpiChanges) {
    OpenChart chart;
    win32::LiveChartWindow* chartWindow = chart.host.LiveChart();
    ASSERT_NE(chartWindow, nullptr);
    HWND window = chartWindow->Window();
    ASSERT_EQ(win32::WindowDpi(window), 96u) << "the test runs at 96 DPI";

    // As a move to a 200 % monitor: the buttons, their font and the chart at 192 DPI, in the
    // rectangle the system suggests.
    RECT suggested{40, 30, 40 + 900, 30 + 700};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT placed{};
    ::GetWindowRect(window, &placed);
    EXPECT_TRUE(::EqualRect(&placed, &suggested));
    const LayoutCase& at192 = kLayouts[2];
    int i = 0;
    for (HWND button = ::GetWindow(window, GW_CHILD); button != nullptr;
         button = ::GetWindow(button, GW_HWNDNEXT), ++i) {
        ASSERT_LT(i, 4);
        RECT r{};
        ::GetWindowRect(button, &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(::EqualRect(&r, &at192.buttons[i])) << "button " << i;
        LOGFONTW font{};
        ASSERT_EQ(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)),
                               sizeof font, &font),
                  static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, -21) << "8 points at 192 DPI";
    }
    EXPECT_EQ(i, 4);
    RECT client{};
    ::GetClientRect(window, &client);
    const chart::Scene scene = chartWindow->CurrentScene();
    EXPECT_EQ(scene.height, client.bottom - 64);
    EXPECT_EQ(scene.fontPx, 24);
    EXPECT_EQ(scene.plots[0].x, 128);  // 64 px of value labels at 96 DPI
}

}  // namespace
