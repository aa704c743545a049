// The live chart window: a resizable window of its own that plots the live values the controller
// window's poll cycle reads from the moment it opens. It adds no poll; while it is closed the
// window hands the values to no one. Its chart controller decides what it does; the window
// translates Qt's events for it and paints.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "chart/Controller.h"
#include "chart/Scene.h"
#include "platform/LiveChart.h"
#include "platform/WindowHost.h"

namespace qthost {

class ChartCanvas;

class LiveChartWindow final : public QWidget, private chart::Surface {
  public:
    LiveChartWindow(platform::IWindowHost& host, const platform::LiveChartFeed& feed);
    ~LiveChartWindow() override;
    LiveChartWindow(const LiveChartWindow&) = delete;
    LiveChartWindow& operator=(const LiveChartWindow&) = delete;

    const chart::History& Values() const { return m_controller->Values(); }
    QWidget& Canvas() const;
    // The scene drawn at the canvas' present size.
    chart::Scene CurrentScene() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // chart::Surface
    bool Seen() const override { return isVisible() && !isMinimized(); }
    chart::ChartSize Size() const override;
    void StartTimer(std::uint32_t ms) override { m_timer.start(static_cast<int>(ms)); }
    void StopTimer() override { m_timer.stop(); }
    void Refresh() override;
    std::string Png(const chart::Scene& scene) const override;

    ChartCanvas* m_canvas = nullptr;
    QTimer m_timer;  // the controller's one timer
    // Made last, once the canvas it draws on is there; a cache of scenes, so the getter is const.
    mutable std::optional<chart::Controller> m_controller;
};

}  // namespace qthost
