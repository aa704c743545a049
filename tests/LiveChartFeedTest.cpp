// "Live chart...": offered in the service layout only, and fed each live value the poll cycle
// reads while a sink is set, a failed read as no text.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Fixture.h"

namespace {

class Reads final : public platform::ILiveValueSink {
  public:
    void OnLiveValue(int controlId, const std::wstring* text) override {
        seen.emplace_back(controlId, text ? *text : L"(none)");
    }
    std::vector<std::pair<int, std::wstring>> seen;
};

TEST_F(DialogTest, LiveChartEntryOnlyInTheServiceLayout) {
    Start();
    EXPECT_FALSE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0020u}).handled);
    EXPECT_TRUE(host.chartSinkSlots.empty());
    TearDown();
    host.systemMenu.clear();
    StartService();
    EXPECT_EQ(host.systemMenu[2], (std::pair<unsigned, std::wstring>{0x20, L"Live chart..."}));
    EXPECT_TRUE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0020u}).handled);
    ASSERT_EQ(host.chartSinkSlots.size(), 1u);
    EXPECT_EQ(host.chartSinkSlots[0], &dlg->m_pLiveValueSink);
}

TEST_F(DialogTest, TheSinkGetsEachLiveReadInPollOrder) {
    StartService();
    ConnectAndReadOut();
    Reads reads;
    dlg->m_pLiveValueSink = &reads;
    cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetPhase, 1);
    Ticks(11);
    const std::vector<std::pair<int, std::wstring>> expected = {
        {ids::kTankTemp, L"42.0\u00B0C"},  {ids::kPcbTemp, L"31.5\u00B0C"},
        {ids::kPreregVolts, L"48.2,52.7"}, {ids::kPhase, L"(none)"},
        {ids::kCurrent, L"0.82,1.31"},     {ids::kFrequency, L"40150"},
    };
    EXPECT_EQ(reads.seen, expected);
    dlg->m_pLiveValueSink = nullptr;
}

}  // namespace
