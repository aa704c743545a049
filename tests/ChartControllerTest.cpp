// The live chart's controller, in virtual time, behind a surface that records what it is asked:
// when pictures are drawn, what minimising, pausing and closing do to them, what is saved, and a
// subscription to the window's live values that ends with the chart.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "TestWindowHost.h"
#include "VirtualClock.h"
#include "chart/Controller.h"

namespace {

using platform::LiveQuantity;

// Stands in for a chart window: seen or not, and one timer in virtual time.
class RecordingSurface final : public chart::Surface {
  public:
    explicit RecordingSurface(testhost::VirtualClock& clock) : m_clock(clock) {}

    bool seen = true;
    std::optional<std::uint64_t> timerDue;
    int timerStarts = 0;
    std::vector<std::uint64_t> pictures;  // the clock at each
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

    bool Seen() const override { return seen; }
    chart::ChartSize Size() const override { return {900, 700, 1}; }
    void StartTimer(std::uint32_t ms) override {
        timerDue = m_clock.Now() + ms;
        ++timerStarts;
    }
    void StopTimer() override { timerDue.reset(); }
    void Refresh() override { pictures.push_back(m_clock.Now()); }
    std::string Png(const chart::Scene&) const override { return png; }
    void Reset() {
        seen = true;
        timerDue.reset();
        timerStarts = 0;
        pictures.clear();
    }

  private:
    testhost::VirtualClock& m_clock;
};

class ChartController : public ::testing::Test {
  protected:
    testhost::VirtualClock clock;
    testhost::TestWindowHost host{clock};
    testhost::MemoryFileSystem files;
    platform::LiveValueFeed feed;
    RecordingSurface surface{clock};
    std::optional<chart::Controller> controller{
        std::in_place, platform::LiveChartFeed{feed, clock, files}, host, surface};
    const std::uint64_t start = clock.Now();

    // Virtual time passes up to `atMs` since the start; the timer fires when it is due.
    void RunTo(std::uint64_t atMs) {
        while (surface.timerDue && *surface.timerDue <= start + atMs) {
            clock.AdvanceTo(*surface.timerDue);
            surface.timerDue.reset();
            controller->TimerDue();
        }
        clock.AdvanceTo(start + atMs);
    }
    // A poll tick at `atMs` that reads the frequency; the window's events follow it.
    void Value(std::uint64_t atMs) {
        RunTo(atMs);
        const std::wstring text = L"40000";
        feed.Publish(LiveQuantity::kFrequency, &text);
        RunTo(atMs);
    }
    std::vector<std::uint64_t> PicturesSinceStart() const {
        std::vector<std::uint64_t> times;
        for (std::uint64_t at : surface.pictures) times.push_back(at - start);
        return times;
    }
};

struct Step {
    enum Kind { kValues, kHide, kShow, kPause, kResume, kClose, kWait } kind;
    std::uint64_t atMs;
    std::uint64_t toMs = 0;  // kValues: one every 100 ms from atMs to this
};

struct PacingCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint64_t> pictures;  // ms since the start
    std::optional<int> timerStarts;
    std::size_t valuesKept;
};

// The rule: a picture at the first value; the values of the next two seconds wait; the first
// value after them is drawn right after its tick; the last values, those no value follows, three
// seconds after the last picture.
const PacingCase kPacing[] = {
    {"steady values",
     {{Step::kValues, 100, 5000}, {Step::kWait, 10000}},
     {100, 2100, 4100, 7100},
     // Started once for each picture: at 100, 2100 and 4100 for right after the tick, at 200,
     // 2200 and 4200 for the last values.
     6,
     50},
    {"minimised: nothing drawn until restored",
     {{Step::kValues, 100, 200},
      {Step::kHide, 300},
      {Step::kValues, 400, 1000},
      {Step::kWait, 4000},
      {Step::kShow, 4000},
      {Step::kWait, 9000}},
     {100, 4000},
     std::nullopt,
     9},
    {"restored with nothing new: no picture",
     {{Step::kValues, 100, 100}, {Step::kHide, 300}, {Step::kShow, 4000}, {Step::kWait, 9000}},
     {100},
     1,
     1},
    {"paused: the pause and the resumption drawn, the values between kept",
     {{Step::kValues, 100, 100},
      {Step::kPause, 150},
      {Step::kValues, 200, 3000},
      {Step::kResume, 3500},
      {Step::kValues, 3600, 3600},
      {Step::kWait, 9000}},
     {100, 150, 3500, 6500},
     std::nullopt,
     31},
    {"closed: fed no more, the pending picture dropped",
     {{Step::kValues, 100, 200},
      {Step::kClose, 300},
      {Step::kValues, 400, 3000},
      {Step::kWait, 9000}},
     {100},
     std::nullopt,
     2},
};

TEST_F(ChartController, PacesPausesAndDetachesByItsRule) {
    for (const PacingCase& c : kPacing) {
        SCOPED_TRACE(c.name);
        controller.reset();
        surface.Reset();
        controller.emplace(platform::LiveChartFeed{feed, clock, files}, host, surface);
        const std::uint64_t from = clock.Now() - start;
        const auto at = [from](std::uint64_t ms) { return from + ms; };
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::kValues:
                    for (std::uint64_t ms = step.atMs; ms <= step.toMs; ms += 100) Value(at(ms));
                    break;
                case Step::kWait:
                    RunTo(at(step.atMs));
                    break;
                case Step::kHide:
                case Step::kShow:
                    RunTo(at(step.atMs));
                    surface.seen = step.kind == Step::kShow;
                    if (surface.seen) controller->Shown();
                    break;
                case Step::kPause:
                case Step::kResume:
                    RunTo(at(step.atMs));
                    controller->SetPaused(step.kind == Step::kPause);
                    break;
                case Step::kClose:
                    RunTo(at(step.atMs));
                    controller->Closed();
                    break;
            }
        }
        std::vector<std::uint64_t> pictures;
        for (std::uint64_t ms : PicturesSinceStart()) pictures.push_back(ms - from);
        EXPECT_EQ(pictures, c.pictures);
        if (c.timerStarts) {
            EXPECT_EQ(surface.timerStarts, *c.timerStarts);
        }
        EXPECT_EQ(controller->Values().Rounds().size(), c.valuesKept);
    }
}

TEST_F(ChartController, TheSubscriptionEndsWithTheChartWhicheverGoesFirst) {
    EXPECT_EQ(feed.Subscribers(), 1u);
    EXPECT_TRUE(controller->Fed());
    controller.reset();
    EXPECT_EQ(feed.Subscribers(), 0u);
    Value(100);  // handed to no one
    EXPECT_TRUE(surface.pictures.empty());

    // A chart that outlives the window's feed keeps what it has and is fed nothing more.
    auto ownFeed = std::make_unique<platform::LiveValueFeed>();
    controller.emplace(platform::LiveChartFeed{*ownFeed, clock, files}, host, surface);
    const std::wstring text = L"40000";
    ownFeed->Publish(LiveQuantity::kFrequency, &text);
    ownFeed.reset();
    EXPECT_EQ(controller->Values().Rounds().size(), 1u);
    controller->Closed();
    controller.reset();
}

TEST_F(ChartController, SavesThePictureAndTheValuesWhereTheUserSays) {
    clock.SetLocalTime(platform::LocalTime{2026, 12, 16, 3, 9, 5, 3, 0});
    const std::wstring tank = L"42.0\u00B0C", volts = L"48.2,52.7";
    feed.Publish(LiveQuantity::kTankTemp, &tank);
    feed.Publish(LiveQuantity::kPreregVolts, &volts);
    feed.Publish(LiveQuantity::kFrequency, nullptr);

    struct Case {
        const char* name;
        bool picture;
        std::string png;
        platform::SaveDialogOutcome outcome;
        std::optional<std::string> saved;
        std::vector<std::wstring> boxes;
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    const Case cases[] = {
        {"picture", true, png, platform::SaveDialogOutcome::kOk, png, {}},
        {"picture cancelled", true, png, platform::SaveDialogOutcome::kCancelled, std::nullopt, {}},
        {"picture not made",
         true,
         "",
         platform::SaveDialogOutcome::kOk,
         std::nullopt,
         {L"The picture could not be made, it was not saved"}},
        {"values",
         false,
         png,
         platform::SaveDialogOutcome::kOk,
         "time,tank_temp,pcb_temp,prereg_volts,phase,current,frequency\n"
         "2026-12-16T09:05:03,42.0\xC2\xB0"
         "C,,\"48.2,52.7\",,,\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.files.clear();
        host.boxes.clear();
        host.saveRequests.clear();
        host.saveOutcome = c.outcome;
        host.savePath = c.picture ? L"/home/tech/chart.png" : L"/home/tech/values.csv";
        surface.png = c.png;
        if (c.picture) {
            controller->SavePicture();
        } else {
            controller->SaveValues();
        }
        if (c.saved) {
            EXPECT_EQ(files.Contents(host.savePath), *c.saved);
        } else {
            EXPECT_FALSE(files.Exists(host.savePath));
        }
        std::vector<std::wstring> boxes;
        for (const testhost::MessageBoxRecord& box : host.boxes) boxes.push_back(box.text);
        EXPECT_EQ(boxes, c.boxes);
        if (c.png.empty()) {
            EXPECT_TRUE(host.saveRequests.empty()) << "no file asked for";
        }
    }
    ASSERT_FALSE(host.saveRequests.empty());
    EXPECT_EQ(host.saveRequests.back().initialName, L"live-values.csv");
}

}  // namespace
