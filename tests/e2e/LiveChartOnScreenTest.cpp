// The Qt live chart on a real X display, for tests/e2e/live_chart_screenshot.sh: the window in
// the service layout on the serial link to quivelta-sim running a warming cycle opens "Live
// chart..." from its window menu, shows the whole session and is fed by the poll cycle for a
// while; then it writes where each panel's plot is on the screen and each series' colour and
// panel to the report file named by QUIVELTA_CHART_REPORT, and stays on screen until
// <report>.release exists, so the script can take and check a screenshot. Not run on the
// offscreen platform (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ControllerWindow.h"
#include "LinkedWindowTest.h"
#include "chart/Series.h"
#include "window/ControlIds.h"

namespace {

constexpr int kWaitMs = 60000;
constexpr int kChartMs = 15000;  // the poll cycle feeds the chart this long

class LiveChartOnScreen : public LinkedWindowTest {
  protected:
    LiveChartOnScreen() : LinkedWindowTest(Link::kSerial, kWaitMs) {}
};

TEST_F(LiveChartOnScreen, WarmingCycle) {
    const char* report = std::getenv("QUIVELTA_CHART_REPORT");
    ASSERT_NE(report, nullptr) << "run by tests/e2e/live_chart_screenshot.sh";
    // The tank warms over 20 s from the simulator's start.
    ASSERT_TRUE(StartSimulator({"--warming-cycle", "20"}));
    StartWindow();
    ASSERT_TRUE(WaitFor([this] { return !Text(ids::kFrequency).isEmpty(); }))
        << "the poll cycle read no live values";

    QAction* entry = nullptr;
    for (QAction* action : host->Window().WindowMenu().actions()) {
        if (action->text() == QLatin1String("Live chart...")) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    qthost::LiveChartWindow* chartWindow = host->LiveChart();
    ASSERT_NE(chartWindow, nullptr);
    // Kept whole on the test's screen, over the controller window.
    chartWindow->setGeometry(0, 0, 1000, 740);
    chartWindow->raise();
    QCheckBox* whole = nullptr;
    for (QCheckBox* box : chartWindow->findChildren<QCheckBox*>()) {
        if (box->text() == QLatin1String("Whole session")) whole = box;
    }
    ASSERT_NE(whole, nullptr);
    whole->click();
    QTest::qWait(kChartMs);
    ASSERT_TRUE(chartWindow->isVisible());
    // The newest values painted, as the report gives them (the window draws once a second).
    chartWindow->Canvas().repaint();

    const chart::Scene scene = chartWindow->CurrentScene();
    std::ofstream out(std::string(report) + ".part");
    out << "rounds " << chartWindow->Values().Rounds().size() << '\n';
    for (const chart::Rect& plot : scene.plots) {
        const QPoint at = chartWindow->Canvas().mapToGlobal(
            QPoint(static_cast<int>(std::lround(plot.x)), static_cast<int>(std::lround(plot.y))));
        out << "plot " << at.x() << ' ' << at.y() << ' ' << std::lround(plot.width) << ' '
            << std::lround(plot.height) << '\n';
    }
    for (const chart::SeriesInfo& series : chart::kSeries) {
        out << "series " << series.key << ' ' << series.panel << ' ' << int{series.colour.r} << ' '
            << int{series.colour.g} << ' ' << int{series.colour.b} << '\n';
    }
    for (const chart::Label& label : scene.labels) out << "label " << label.text << '\n';
    out.close();
    ASSERT_TRUE(out);
    // Whole once renamed: the script never reads half a report.
    ASSERT_EQ(std::rename((std::string(report) + ".part").c_str(), report), 0);
    const QString release = QString::fromLocal8Bit(report) + QStringLiteral(".release");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(release); }, kWaitMs))
        << "the screenshot was not taken";
    // Closed while the controller window is still there: the fixture takes the dialog down
    // before the host that owns the chart window.
    chartWindow->close();
}

}  // namespace
