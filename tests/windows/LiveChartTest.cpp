// The Win32 live chart window: fed by a subscription to the window's live values while open, drawn
// with GDI with each series' line in its panel, only what changed painted again, saved as PNG,
// and fed no more once closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/Series.h"
#include "platform/test/VirtualClock.h"
#include "platform/win32/Win32FileSystem.h"
#include "win32/ChartPainter.h"
#include "win32/ChartWindowLayout.h"
#include "win32/Dpi.h"
#include "win32/Win32WindowHost.h"

namespace {

// A window host with its live chart open, fed through `feed`.
struct OpenChart {
    testhost::VirtualClock clock;
    win32::Win32FileSystem files;
    win32::Win32WindowHost host{::GetModuleHandleW(nullptr), L"QuiveltaUSB"};
    platform::LiveValueFeed feed;

    OpenChart() { host.ShowLiveChart({feed, clock, files}); }
    // One round of the poll cycle's live values, 100 ms apart: the tank at `tank` degrees, the
    // frequency at `frequency`.
    void Round(int tank, int frequency) {
        const std::wstring values[] = {std::to_wstring(tank) + L".0\u00B0C",
                                       L"31.5\u00B0C",
                                       L"48.2,52.7",
                                       L"12.5",
                                       L"0.82,1.31",
                                       std::to_wstring(frequency)};
        for (int i = 0; i < 6; ++i) {
            clock.Advance(100);
            feed.Publish(static_cast<platform::LiveQuantity>(i), &values[i]);
        }
        clock.Advance(500);
    }
};

// Handles the window's messages for `ms`, or until `done` holds after one of them.
bool PumpFor(DWORD ms, const std::function<bool()>& done = {}) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        // Checked after each message, before a paint that follows could take the state away.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (done && done()) return true;
        }
        if (done && done()) return true;
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= ms) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
    }
}

// The pixels of a `width` x `height` picture drawn by `paint` into a memory device context.
std::vector<std::uint32_t> Pixels(int width, int height, const std::function<void(HDC)>& paint) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    paint(dc);
    ::SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

TEST(Win32LiveChart, DrawsEachSeriesInItsPanelWhileOpen) {
    OpenChart chart;
    win32::LiveChartWindow* chartWindow = chart.host.LiveChart();
    ASSERT_NE(chartWindow, nullptr);
    ASSERT_TRUE(chartWindow->IsOpen());
    EXPECT_EQ(chart.feed.Subscribers(), 1u);

    // Forty rounds of the poll cycle: the tank warming, the frequency rising.
    for (int r = 0; r < 40; ++r) chart.Round(25 + r, 40000 + 10 * r);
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
    EXPECT_EQ(chart.feed.Subscribers(), 0u);
    EXPECT_FALSE(chartWindow->IsOpen());
}

TEST(Win32LiveChart, AsksForAPictureAtMostEveryTwoSecondsAfterTheTick) {
    OpenChart chart;
    HWND window = chart.host.LiveChart()->Window();
    PumpFor(50);
    const std::wstring value = L"40000";
    const auto dirty = [window] { return ::GetUpdateRect(window, nullptr, FALSE) != FALSE; };
    // Whether a value at `afterMs` from the last leaves part of the chart to be drawn again,
    // once the window has handled its messages after the tick.
    const auto asksToDraw = [&](unsigned afterMs, DWORD waitMs) {
        ::ValidateRect(window, nullptr);
        chart.clock.Advance(afterMs);
        chart.feed.Publish(platform::LiveQuantity::kFrequency, &value);
        // Not within the tick that brought the value.
        EXPECT_FALSE(dirty());
        return PumpFor(waitMs, dirty);
    };
    EXPECT_TRUE(asksToDraw(100, 5000));  // the first value
    // The values of the next two seconds wait for the picture after them.
    for (int i = 0; i < 19; ++i) EXPECT_FALSE(asksToDraw(100, 30)) << i;
    EXPECT_TRUE(asksToDraw(100, 5000));
    EXPECT_FALSE(asksToDraw(100, 30));
    ::SendMessageW(window, WM_CLOSE, 0, 0);
}

// Each picture paints again only the newest pixels of the lines and the values that changed,
// with pens and fonts kept, and the picture so built is the one painted whole.
TEST(Win32LiveChart, PaintsOnlyWhatChangedAndShowsThePictureWhole) {
    OpenChart chart;
    win32::LiveChartWindow* chartWindow = chart.host.LiveChart();
    HWND window = chartWindow->Window();
    ::SetWindowPos(window, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(50);
    // Draws now what came, as the controller's timer would.
    const auto picture = [&] {
        ::ValidateRect(window, nullptr);
        ::SendMessageW(window, WM_TIMER, win32::LiveChartWindow::kPictureTimer, 0);
    };
    for (int r = 0; r < 3; ++r) chart.Round(25 + r, 40000);  // the first values set the axes
    picture();
    ::UpdateWindow(window);

    // Values that stay: the lines grow at their right ends and nothing else changes.
    RECT client{};
    ::GetClientRect(window, &client);
    const long long area = static_cast<long long>(client.right) * client.bottom;
    for (int r = 0; r < 5; ++r) {
        chart.Round(27, 40000);
        picture();
        RECT changed{};
        ASSERT_TRUE(::GetUpdateRect(window, &changed, FALSE)) << r;
        EXPECT_LT(
            static_cast<long long>(changed.right - changed.left) * (changed.bottom - changed.top),
            area / 50)
            << r;
        ::UpdateWindow(window);
    }

    // Warming, the texts and the axes change; what the window shows is the scene painted whole.
    for (int r = 0; r < 5; ++r) {
        chart.Round(40 + 5 * r, 40500 + 100 * r);
        picture();
        ::UpdateWindow(window);
    }
    const chart::Scene scene = chartWindow->CurrentScene();
    const int width = client.right, height = client.bottom;
    const int top = height - static_cast<int>(scene.height);
    const std::vector<std::uint32_t> shown =
        Pixels(width, height, [&](HDC dc) { chartWindow->PaintChartArea(dc, client); });
    const std::vector<std::uint32_t> whole = Pixels(width, height, [&](HDC dc) {
        ::SetViewportOrgEx(dc, 0, top, nullptr);
        win32::PaintScene(dc, scene);
    });
    std::size_t differ = 0;
    for (std::size_t i = static_cast<std::size_t>(top) * width; i < shown.size(); ++i) {
        differ += shown[i] != whole[i];
    }
    EXPECT_EQ(differ, 0u);
    ::SendMessageW(window, WM_CLOSE, 0, 0);
}

TEST(Win32LiveChart, KeepsItsPensAndFonts) {
    win32::ChartInk ink;
    const chart::Colour red{214, 39, 40};
    HPEN pen = ink.Pen(red, 2);
    EXPECT_EQ(ink.Pen(red, 2), pen);
    EXPECT_NE(ink.Pen(red, 1), pen);
    EXPECT_NE(ink.Pen({31, 119, 180}, 2), pen);
    HFONT regular = ink.Font(12, false);
    EXPECT_EQ(ink.Font(12, false), regular);
    EXPECT_NE(ink.Font(12, true), regular);
    LOGFONTW font{};
    ASSERT_EQ(::GetObjectW(ink.Font(24, false), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, -24);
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
