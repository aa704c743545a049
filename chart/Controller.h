// What a live chart window does, whatever draws it: it keeps the window's live values from the
// moment it opens, paces its pictures, pauses, saves the picture and the values, and is fed no
// more once closed. A front end translates its events into these calls and paints the scene.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chart/Recorder.h"
#include "chart/Scene.h"
#include "platform/LiveChart.h"
#include "platform/WindowHost.h"

namespace chart {

// The size the chart is drawn at: the area's pixels and the lengths against 96 DPI.
struct ChartSize {
    double width = 0;
    double height = 0;
    double scale = 1;
};

// The front end's part: its window, its one timer and its painter.
class Surface {
  public:
    virtual ~Surface() = default;
    // Shown and not minimised: a window not seen is not drawn.
    virtual bool Seen() const = 0;
    virtual ChartSize Size() const = 0;
    // Starts the timer due in `ms`, replacing one that runs; 0 is once the event being handled
    // (a poll tick) is over. When it is due the front end stops it and calls `TimerDue`.
    virtual void StartTimer(std::uint32_t ms) = 0;
    virtual void StopTimer() = 0;
    // Brings the picture shown to the controller's scene, showing only what changed.
    virtual void Refresh() = 0;
    // The scene as PNG bytes; empty when they cannot be made.
    virtual std::string Png(const Scene& scene) const = 0;
};

class Controller {
  public:
    // Subscribes to the window's live values at once: the chart plots from the moment it opens.
    Controller(const platform::LiveChartFeed& feed, platform::IWindowHost& host, Surface& surface);
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // The events a front end translates.
    // Shown again, or restored from minimised: the values that came meanwhile are drawn.
    void Shown();
    void TimerDue();
    // Closed, the chart is fed no more and costs the poll cycle nothing.
    void Closed();
    void SetWholeSession(bool on);
    void SetPaused(bool paused);
    void SavePicture();
    void SaveValues();

    // The scene at the surface's present size.
    Scene CurrentScene();
    const History& Values() const { return m_recorder.Values(); }
    const View& Shows() const { return m_view; }
    bool Fed() const { return m_subscription.Active(); }

  private:
    void ValueArrived(Quantity quantity, const std::wstring* text);
    void Redraw();

    platform::IWindowHost& m_host;
    platform::IClock& m_clock;
    platform::IFileSystem& m_files;
    Surface& m_surface;
    Recorder m_recorder;
    View m_view;
    // Keeps what the last picture computed, for the next.
    SceneBuilder m_scenes;
    bool m_stale = false;       // values came since the last picture
    bool m_timerArmed = false;  // a picture is due at the timer
    std::optional<std::uint32_t> m_redrawnAtMs;
    platform::LiveValueFeed::Subscription m_subscription;  // last: ends before the rest goes
};

}  // namespace chart
