// The live chart window on Win32: a resizable top-level window of its own that plots the live
// values the controller window's poll cycle reads from the moment it opens, drawn with GDI from
// the same scene as the Qt window. It adds no poll; closed, it is handed no values. Its chart
// controller decides what it does; the window translates its messages and paints.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "chart/Controller.h"
#include "chart/Scene.h"
#include "platform/LiveChart.h"
#include "platform/WindowHost.h"
#include "win32/ChartPainter.h"
#include "win32/ChartWindowLayout.h"

namespace win32 {

class LiveChartWindow final : private chart::Surface {
  public:
    // The controller's one timer.
    static constexpr UINT_PTR kPictureTimer = 1;

    LiveChartWindow(HINSTANCE instance, HWND owner, platform::IWindowHost& host,
                    const platform::LiveChartFeed& feed);
    ~LiveChartWindow() override;
    LiveChartWindow(const LiveChartWindow&) = delete;
    LiveChartWindow& operator=(const LiveChartWindow&) = delete;

    bool IsOpen() const { return m_window != nullptr; }
    HWND Window() const { return m_window; }
    const chart::History& Values() const { return m_controller->Values(); }
    // The scene at the chart area's present size.
    chart::Scene CurrentScene() const;
    // The chart area's pixels shown: the picture kept, drawn into `dc` as the window shows it.
    void PaintChartArea(HDC dc, const RECT& part) const;

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnCommand(int id);
    // Moved to a display of another scaling: laid out and drawn at `dpi`, in `suggested`.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    RECT ChartArea() const;
    // Places the buttons and gives them their font at `dpi`.
    void LayOut(UINT dpi);

    // chart::Surface
    bool Seen() const override;
    chart::ChartSize Size() const override;
    void StartTimer(std::uint32_t ms) override;
    void StopTimer() override;
    void Refresh() override;
    std::string Png(const chart::Scene& scene) const override { return ScenePng(scene); }

    HWND m_window = nullptr;
    ChartWindowLayout m_layout;
    HFONT m_font = nullptr;  // the buttons' text at the window's DPI
    ChartPicture m_picture;
    // Made once the window is there; a cache of scenes, so the scene getter is const.
    mutable std::optional<chart::Controller> m_controller;
};

}  // namespace win32
