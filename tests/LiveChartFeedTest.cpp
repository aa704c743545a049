// "Live chart...": offered in the service layout only, and the window's live values handed to each
// subscription, by quantity, while its owner holds it, a failed read as no text.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "Fixture.h"

namespace {

using platform::LiveQuantity;
using platform::LiveValueFeed;
using Seen = std::vector<std::pair<LiveQuantity, std::wstring>>;

LiveValueFeed::Receiver Into(Seen& seen) {
    return [&seen](LiveQuantity quantity, const std::wstring* text) {
        seen.emplace_back(quantity, text ? *text : L"(none)");
    };
}

TEST_F(DialogTest, LiveChartEntryOnlyInTheServiceLayout) {
    Start();
    EXPECT_FALSE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0020u}).handled);
    EXPECT_TRUE(host.chartFeeds.empty());
    TearDown();
    host.systemMenu.clear();
    StartService();
    EXPECT_EQ(host.systemMenu[2], (std::pair<unsigned, std::wstring>{0x20, L"Live chart..."}));
    EXPECT_TRUE(dlg->Dispatch({MessageKind::kSysCommand, 0, 0x0020u}).handled);
    ASSERT_EQ(host.chartFeeds.size(), 1u);
    EXPECT_EQ(host.chartFeeds[0], &dlg->LiveValues());
}

TEST_F(DialogTest, ASubscriptionGetsEachLiveReadInPollOrderUntilItEnds) {
    StartService();
    ConnectAndReadOut();
    Seen seen, second;
    std::optional<LiveValueFeed::Subscription> subscription =
        dlg->LiveValues().Subscribe(Into(seen));
    cleaner.InjectFaultFor(sim::Fault::kNoReply, sim::Code::kGetPhase, 1);
    {
        const LiveValueFeed::Subscription alongside = dlg->LiveValues().Subscribe(Into(second));
        Ticks(11);
    }
    const Seen expected = {
        {LiveQuantity::kTankTemp, L"42.0\u00B0C"},  {LiveQuantity::kPcbTemp, L"31.5\u00B0C"},
        {LiveQuantity::kPreregVolts, L"48.2,52.7"}, {LiveQuantity::kPhase, L"(none)"},
        {LiveQuantity::kCurrent, L"0.82,1.31"},     {LiveQuantity::kFrequency, L"40150"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(second, expected);

    // The second went with its owner; the first ends when its owner drops it.
    Ticks(11);
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(second.size(), 6u);
    subscription.reset();
    Ticks(11);
    EXPECT_EQ(seen.size(), 12u);
}

TEST_F(DialogTest, ASubscriptionMayOutliveTheWindowOrEndWhileAValueIsHandedOut) {
    StartService();
    ConnectAndReadOut();
    Seen seen;
    LiveValueFeed::Subscription ending;
    // A receiver that ends its own subscription at its first value gets no second one.
    ending = dlg->LiveValues().Subscribe([&](LiveQuantity quantity, const std::wstring* text) {
        Into(seen)(quantity, text);
        ending.End();
    });
    Ticks(11);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(ending.Active());

    LiveValueFeed::Subscription kept = dlg->LiveValues().Subscribe(Into(seen));
    dlg->DestroyWindow();
    dlg.reset();
    EXPECT_TRUE(kept.Active());  // ends with its owner, here, after the window has gone
}

}  // namespace
