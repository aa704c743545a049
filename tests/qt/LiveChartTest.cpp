// The live chart window: opened from the window menu in the service layout, fed by the poll
// cycle while open and by nothing once closed, and drawing each series in its panel.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <cstdio>

#include "ChartPainter.h"
#include "WindowFixture.h"
#include "chart/Series.h"

namespace {

class LiveChartTest : public WindowFixture {
  protected:
    QAction* MenuEntry(const QString& text) {
        for (QAction* action : host->Window().WindowMenu().actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    qthost::LiveChartWindow* OpenChart() {
        QAction* entry = MenuEntry(QStringLiteral("Live chart..."));
        if (entry == nullptr) return nullptr;
        entry->trigger();
        return host->LiveChart();
    }
    // Rounds of the service poll cycle (11 ticks each), the tank warming half a degree and the
    // frequency rising 10 Hz a round; with `eventLoop` the window handles its events after each
    // tick, as it does between two poll ticks in the program.
    void WarmingRounds(int rounds, bool eventLoop = false) {
        for (int r = 0; r < rounds; ++r) {
            char tank[16];
            std::snprintf(tank, sizeof tank,
                          "%.1f\xB0"
                          "C",
                          25 + 0.5 * r);
            cleaner.live.tankTemp = tank;
            cleaner.live.frequency = std::to_string(40000 + 10 * r);
            for (int t = 0; t < 11; ++t) {
                Ticks(1);
                if (eventLoop) QCoreApplication::processEvents();
            }
        }
    }
};

TEST_F(LiveChartTest, OnlyTheServiceLayoutOffersIt) {
    Start();
    EXPECT_EQ(MenuEntry(QStringLiteral("Live chart...")), nullptr);
    EXPECT_NE(MenuEntry(QStringLiteral("Save activity record...")), nullptr);
}

TEST_F(LiveChartTest, PlotsWhatThePollCycleReadsWhileOpen) {
    Start(kServiceArguments);
    ConnectAndReadOut();
    qthost::LiveChartWindow* chartWindow = OpenChart();
    ASSERT_NE(chartWindow, nullptr);
    ASSERT_TRUE(chartWindow->isVisible());

    const std::size_t framesBefore = cleaner.received.size();
    WarmingRounds(40);
    // No poll was added: 40 rounds of 11 ticks, one exchange a tick but the idle one.
    EXPECT_EQ(cleaner.received.size() - framesBefore, 40u * 10u);
    ASSERT_EQ(chartWindow->Values().Rounds().size(), 40u);
    EXPECT_EQ(chartWindow->Values().Rounds().back().texts[0],
              "44.5\xC2\xB0"
              "C");

    chartWindow->resize(900, 700);
    QCoreApplication::processEvents();
    const QImage picture = chartWindow->Canvas().grab().toImage();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUIVELTA_SCREENSHOT_DIR)));
    EXPECT_TRUE(picture.save(QStringLiteral(QUIVELTA_SCREENSHOT_DIR "/live-chart.png")));
    const chart::Scene scene = chartWindow->CurrentScene();
    ASSERT_EQ(picture.width(), static_cast<int>(scene.width));
    // The window paints its backdrop from a pixmap it keeps and the lines over it, the picture
    // saved is painted whole: the two are the same picture.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), qthost::RenderScene(scene));
    // Each series has pixels of its colour inside its panel's plot: its colour blended with the
    // white background by at least half, as a smoothed line's pixels are.
    const auto ofColour = [](const QColor& c, chart::Colour s) {
        const int channels[3][2] = {{c.red(), s.r}, {c.green(), s.g}, {c.blue(), s.b}};
        int darkest = 0;
        for (int i = 1; i < 3; ++i) {
            if (channels[i][1] < channels[darkest][1]) darkest = i;
        }
        const double a = (255.0 - channels[darkest][0]) / (255.0 - channels[darkest][1]);
        if (a < 0.5 || a > 1.05) return false;
        for (const auto& [got, full] : channels) {
            if (std::abs(got - (255.0 + a * (full - 255.0))) > 25) return false;
        }
        return true;
    };
    for (const chart::SeriesInfo& series : chart::kSeries) {
        const chart::Rect& plot = scene.plots[static_cast<std::size_t>(series.panel)];
        int found = 0;
        for (int y = static_cast<int>(plot.y); y < static_cast<int>(plot.Bottom()); ++y) {
            for (int x = static_cast<int>(plot.x); x < static_cast<int>(plot.Right()); ++x) {
                found += ofColour(picture.pixelColor(x, y), series.colour);
            }
        }
        EXPECT_GT(found, 20) << series.key;
    }

    // Closed, the chart is fed no more.
    chartWindow->close();
    WarmingRounds(2);
    EXPECT_EQ(chartWindow->Values().Rounds().size(), 40u);
}

TEST_F(LiveChartTest, DrawsAboutEveryTwoSecondsNotOncePerValue) {
    Start(kServiceArguments);
    ConnectAndReadOut();
    qthost::LiveChartWindow* chartWindow = OpenChart();
    ASSERT_NE(chartWindow, nullptr);
    QCoreApplication::processEvents();
    PaintCounter counter(chartWindow->Canvas());

    // 30 rounds of 10 values each over 33 s of the poll cycle: a picture every two seconds at
    // most (and one more for the last values), where one per value would be 300.
    WarmingRounds(30, true);
    EXPECT_GE(counter.paints, 12);
    EXPECT_LE(counter.paints, 18);
    // The newest values are drawn soon after the poll cycle stops bringing new ones.
    const int afterRun = counter.paints;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > afterRun; }, 5000));

    // Minimised, it draws nothing; shown again, it draws the values it missed.
    chartWindow->showMinimized();
    QCoreApplication::processEvents();
    const int minimised = counter.paints;
    WarmingRounds(5, true);
    QTest::qWait(1200);
    EXPECT_EQ(counter.paints, minimised);
    chartWindow->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > minimised; }, 5000));
}

// The picture is drawn after the poll tick that brought its values, never within it.
TEST_F(LiveChartTest, DrawsAfterThePollTickNotInIt) {
    Start(kServiceArguments);
    ConnectAndReadOut();
    qthost::LiveChartWindow* chartWindow = OpenChart();
    ASSERT_NE(chartWindow, nullptr);
    WarmingRounds(3, true);
    const auto shown = [&] {
        return chartWindow->Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The last values are drawn a while after the second is over.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown() == qthost::RenderScene(chartWindow->CurrentScene()); }, 5000));

    WarmingRounds(3);  // the ticks alone, no event handled between them
    EXPECT_NE(shown(), qthost::RenderScene(chartWindow->CurrentScene()));
    QTest::qWait(50);
    EXPECT_EQ(shown(), qthost::RenderScene(chartWindow->CurrentScene()));
}

// Each picture paints again only the newest pixels of the lines and the values that changed, and
// the picture so built is the one drawn whole.
TEST_F(LiveChartTest, PaintsOnlyWhatChangedAndShowsThePictureWhole) {
    Start(kServiceArguments);
    ConnectAndReadOut();
    qthost::LiveChartWindow* chartWindow = OpenChart();
    ASSERT_NE(chartWindow, nullptr);
    chartWindow->resize(900, 700);
    WarmingRounds(3, true);  // the first values set the axes

    // Values that stay: after the picture of the last warming values, the lines grow at their
    // right ends and nothing else changes.
    const auto steadyRounds = [&](int rounds) {
        for (int t = 0; t < rounds * 11; ++t) {
            Ticks(1);
            QCoreApplication::processEvents();
        }
    };
    steadyRounds(2);
    PaintCounter counter(chartWindow->Canvas());
    steadyRounds(20);
    EXPECT_GE(counter.paints, 8);
    const QSize size = chartWindow->Canvas().size();
    EXPECT_LT(counter.largest, static_cast<long long>(size.width()) * size.height() / 50);

    // Warming, the texts and now and then the axes change; the last values are drawn a while
    // after they came.
    WarmingRounds(20, true);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return chartWindow->Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                   qthost::RenderScene(chartWindow->CurrentScene());
        },
        5000));
}

}  // namespace
