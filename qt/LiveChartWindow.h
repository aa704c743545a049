// The live chart window: a resizable window of its own that plots the live values the controller
// window's poll cycle reads from the moment it opens. It adds no poll; while it is closed the
// window hands the values to no one.
#pragma once

#include <QWidget>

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

  private:
    void Detach();
    void TogglePause(bool paused);
    void SavePicture();
    void SaveValues();

    platform::IWindowHost& m_host;
    platform::LiveChartFeed m_feed;
    chart::Recorder m_recorder;
    chart::View m_view;
    bool m_attached = false;
    ChartCanvas* m_canvas = nullptr;
};

}  // namespace qthost
