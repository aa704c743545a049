#include "chart/Controller.h"

#include "chart/Pacing.h"
#include "chart/ValuesCsv.h"
#include "cyclelog/SaveFile.h"

namespace chart {

namespace {

const platform::SaveDialogRequest kPictureFile{L"png", L"live-chart.png",
                                               L"PNG picture (*.png)|*.png||"};
const platform::SaveDialogRequest kValuesFile{L"csv", L"live-values.csv",
                                              L"Comma-separated values (*.csv)|*.csv||"};

}  // namespace

Controller::Controller(const platform::LiveChartFeed& feed, platform::IWindowHost& host,
                       Surface& surface)
    : m_host(host),
      m_clock(feed.clock),
      m_files(feed.files),
      m_surface(surface),
      m_recorder(feed.clock),
      m_subscription(feed.values.Subscribe(
          [this](Quantity quantity, const std::wstring* text) { ValueArrived(quantity, text); })) {}

void Controller::ValueArrived(Quantity quantity, const std::wstring* text) {
    m_recorder.Add(quantity, text);
    if (m_view.pausedAtMs) return;
    m_stale = true;
    if (!m_surface.Seen()) return;
    // Paced by the poll cycle's own clock. The timer is started once for a picture: every value
    // within the two seconds computes the same moment for it, the last picture's time and three
    // seconds, so starting it again would only cost a timer call per value.
    const std::uint32_t delay = RedrawDelayMs(m_redrawnAtMs, m_clock.GetTickCount());
    if (delay == 0) {
        // Drawn once the poll tick that brought the value is over: a picture never makes a tick
        // longer.
        m_surface.StartTimer(0);
        m_timerArmed = true;
    } else if (!m_timerArmed) {
        m_surface.StartTimer(delay);
        m_timerArmed = true;
    }
}

void Controller::TimerDue() {
    m_timerArmed = false;
    if (m_stale && m_surface.Seen()) Redraw();
}

void Controller::Shown() {
    if (m_stale && m_surface.Seen()) Redraw();
}

void Controller::Closed() {
    m_subscription.End();
    if (m_timerArmed) m_surface.StopTimer();
    m_timerArmed = false;
}

void Controller::Redraw() {
    if (m_timerArmed) m_surface.StopTimer();
    m_timerArmed = false;
    m_stale = false;
    m_redrawnAtMs = m_clock.GetTickCount();
    m_surface.Refresh();
}

void Controller::SetWholeSession(bool on) {
    m_view.wholeSession = on;
    Redraw();
}

void Controller::SetPaused(bool paused) {
    if (paused) {
        m_view.pausedAtMs = m_recorder.Values().NowMs();
    } else {
        m_view.pausedAtMs.reset();
    }
    Redraw();
}

Scene Controller::CurrentScene() {
    const ChartSize size = m_surface.Size();
    return m_scenes.Build(m_recorder.Values(), m_view, size.width, size.height, size.scale);
}

void Controller::SavePicture() {
    const std::string png = m_surface.Png(CurrentScene());
    if (png.empty()) {
        // Nothing to write: an empty file would pass for a picture.
        m_host.ShowMessageBox(L"The picture could not be made, it was not saved",
                              platform::mb::kIconInformation);
        return;
    }
    cyclelog::SaveFileAs(m_host, m_files, kPictureFile, png,
                         L"Failed to write file, the picture was not saved");
}

void Controller::SaveValues() {
    cyclelog::SaveFileAs(m_host, m_files, kValuesFile, ValuesCsv(m_recorder.Values()),
                         L"Failed to write file, the values were not saved");
}

}  // namespace chart
