// The live chart window: a resizable window of its own that plots the live values the controller
// window's poll cycle reads from the moment it opens. It adds no poll; while it is closed the
// window hands the values to no one.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "chart/Recorder.h"
#include "chart/Scene.h"
#include "platform/LiveChart.h"
#include "platform/WindowHost.h"

class QPushButton;

namespace qthost {

class ChartCanvas;

class LiveChartWindow final : public QWidget {
  public:
    LiveChartWindow(platform::IWindowHost& host, const platform::LiveChartFeed& feed);
    ~LiveChartWindow() override;
    LiveChartWindow(const LiveChartWindow&) = delete;
    LiveChartWindow& operator=(const LiveChartWindow&) = delete;

    const chart::History& Values() const { return m_recorder.Values(); }
    QWidget& Canvas() const;
    // The scene drawn at the canvas' present size.
    chart::Scene CurrentScene() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Detach();
    // A new value: the picture is drawn again at most every two seconds.
    void ValueArrived();
    void Redraw();
    bool Seen() const { return isVisible() && !isMinimized(); }
    void TogglePause(bool paused);
    void SavePicture();
    void SaveValues();

    platform::IWindowHost& m_host;
    platform::LiveChartFeed m_feed;
    chart::Recorder m_recorder;
    chart::View m_view;
    // Keeps what the last picture computed, for the next; a cache, so the scene getter is const.
    mutable chart::SceneBuilder m_scenes;
    bool m_attached = false;
    ChartCanvas* m_canvas = nullptr;
    bool m_stale = false;  // values came since the picture was last asked for
    std::optional<std::uint32_t> m_redrawnAtMs;
    QTimer m_lastValues;  // draws the values that came since the last picture
};

}  // namespace qthost
