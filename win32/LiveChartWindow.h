// The live chart window on Win32: a resizable top-level window of its own that plots the live
// values the controller window's poll cycle reads from the moment it opens, drawn with GDI from
// the same scene as the Qt window. It adds no poll; closed, it is handed no values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "chart/Recorder.h"
#include "chart/Scene.h"
#include "platform/LiveChart.h"
#include "platform/WindowHost.h"
#include "win32/ChartWindowLayout.h"

namespace win32 {

class LiveChartWindow {
  public:
    LiveChartWindow(HINSTANCE instance, HWND owner, platform::IWindowHost& host,
                    const platform::LiveChartFeed& feed);
    ~LiveChartWindow();
    LiveChartWindow(const LiveChartWindow&) = delete;
    LiveChartWindow& operator=(const LiveChartWindow&) = delete;

    bool IsOpen() const { return m_window != nullptr; }
    HWND Window() const { return m_window; }
    const chart::History& Values() const { return m_recorder.Values(); }
    // The scene at the chart area's present size.
    chart::Scene CurrentScene() const;

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    RECT ChartArea() const;
    // Places the buttons and gives them their font at `dpi`.
    void LayOut(UINT dpi);
    void Detach();
    // A new value: the chart area is drawn again at most every two seconds.
    void ValueArrived();
    void Redraw();

    platform::IWindowHost& m_host;
    platform::LiveChartFeed m_feed;
    chart::Recorder m_recorder;
    chart::View m_view;
    // Keeps what the last picture computed, for the next; a cache, so the scene getter is const.
    mutable chart::SceneBuilder m_scenes;
    bool m_attached = false;
    HWND m_window = nullptr;
    ChartWindowLayout m_layout;
    HFONT m_font = nullptr;  // the buttons' text at the window's DPI
    bool m_stale = false;    // values came since the chart area was last invalidated
    std::optional<std::uint32_t> m_redrawnAtMs;
};

}  // namespace win32
