// The operator at the Qt window: keys reach the cleaner, confirmations decide.
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "WindowFixture.h"
#include "window/ControlIds.h"

namespace {

class InteractionTest : public WindowFixture {};

TEST_F(InteractionTest, ClickingAKeySendsItAndShowsTheAnswer) {
    Start();
    ConnectAndReadOut();
    // The simulated cleaner's menu: > opens the time page, + and - change its minutes,
    // "Start" runs and goes back to the home page.
    const struct {
        int id;
        std::uint8_t code;
        const char16_t* shown;
    } keys[] = {{ids::kKeyRight, 0x12, u"Time:  10 min\n\u2191\u2193 to change"},
                {ids::kKeyPlus, 0x10, u"Time:  11 min\n\u2191\u2193 to change"},
                {ids::kKeyMinus, 0x11, u"Time:  10 min\n\u2191\u2193 to change"},
                {ids::kKeyLeft, 0x13, u"Running 10:00\nTank 42.0\u00B0C"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.id);
        QTest::mouseClick(Widget(key.id), Qt::LeftButton);
        ASSERT_FALSE(cleaner.received.empty());
        EXPECT_EQ(cleaner.received.back().code, key.code);
        EXPECT_EQ(DisplayShows(), QString::fromUtf16(key.shown));
        EXPECT_EQ(timers->Period(100), 300u) << "the next poll waits 300 ms after a key";
        Ticks(1);
    }
}

// A download's retry sounds a tone and waits it out: in the window's own time, which tests
// run virtually, not on the wall clock.
TEST_F(InteractionTest, AToneWaitsInTheWindowsOwnTime) {
    Start();
    const std::uint32_t before = clock.GetTickCount();
    host->Beep(800, 60000);
    EXPECT_EQ(clock.GetTickCount() - before, 60000u);
}

TEST_F(InteractionTest, ConfirmationAnsweredBothWays) {
    Start();
    ConnectAndReadOut();
    cleaner.MakeRecords(4);
    const auto erasures = [&] {
        return std::count_if(cleaner.received.begin(), cleaner.received.end(),
                             [](const sim::ReceivedCommand& c) { return c.code == 0x1A; });
    };
    AnswerNextBox(QMessageBox::No);
    QTest::mouseClick(Widget(ids::kClearLog), Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(erasures(), 0) << "No sends nothing";

    AnswerNextBox(QMessageBox::Yes);
    QTest::mouseClick(Widget(ids::kClearLog), Qt::LeftButton);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(erasures(), 1);

    for (const SeenBox& box : seen) {
        EXPECT_EQ(box.title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(box.text.contains(QStringLiteral("sure"))) << box.text.toStdString();
    }
}

}  // namespace
