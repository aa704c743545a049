// The operator at the Qt window: keys reach the cleaner, confirmations decide.
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "WindowFixture.h"
#include "window/ControlIds.h"

namespace {

class InteractionTest : public WindowFixture {};

// The cleaner's display as the window shows it: degree signs for 0xDF, arrows for 1 and 2.
QString ExpectedDisplay(const sim::Cleaner& cleaner) {
    const auto line = [](const std::string& bytes) {
        QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        text.replace(QChar(0xDF), QChar(0xB0));
        text.replace(QChar(0x01), QChar(0x2191));
        text.replace(QChar(0x02), QChar(0x2193));
        return text;
    };
    return line(cleaner.Line1()) + QLatin1Char('\n') + line(cleaner.Line2());
}

TEST_F(InteractionTest, ClickingAKeySendsItAndShowsTheAnswer) {
    Start();
    ConnectAndReadOut();
    const struct {
        int id;
        std::uint8_t code;
    } keys[] = {{ids::kKeyRight, 0x12},
                {ids::kKeyPlus, 0x10},
                {ids::kKeyMinus, 0x11},
                {ids::kKeyLeft, 0x13}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.id);
        QTest::mouseClick(Widget(key.id), Qt::LeftButton);
        ASSERT_FALSE(cleaner.received.empty());
        EXPECT_EQ(cleaner.received.back().code, key.code);
        EXPECT_EQ(qobject_cast<QTextEdit*>(Widget(ids::kDisplay))->toPlainText(),
                  ExpectedDisplay(cleaner));
        EXPECT_EQ(timers->Period(100), 300u) << "the next poll waits 300 ms after a key";
        Ticks(1);
    }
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
