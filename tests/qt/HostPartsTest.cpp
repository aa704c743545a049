// Pieces of the Qt host that translate between the program's terms and Qt's.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QTimer>

#include "DialogUnits.h"
#include "MessageBoxes.h"
#include "SaveDialog.h"
#include "TemplateForm.h"
#include "TimerDriver.h"
#include "platform/WindowHost.h"

namespace {

namespace mb = platform::mb;

// The type carries an icon and a button set in one number. With no icon given, the buttons decide:
// kYesNo alone looks like a question, while kOk or kOkCancel alone looks like a warning.
TEST(MessageBoxLook, IconsAndButtonsFromTheType) {
    const struct {
        unsigned type;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        {mb::kIconQuestion | mb::kYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {mb::kIconInformation, QMessageBox::Information, QMessageBox::Ok},
        {mb::kOk, QMessageBox::Warning, QMessageBox::Ok},  // no icon given: exclamation
        {mb::kOkCancel, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel},
        {mb::kYesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {mb::kIconExclamation | mb::kOkCancel, QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const qthost::MessageBoxLook look = qthost::LookOf(c.type);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.buttons, c.buttons);
    }
    // The way back, for the four buttons that the cases above can offer: the button clicked
    // becomes the platform's result id.
    EXPECT_EQ(qthost::ResultOf(QMessageBox::Yes), platform::kIdYes);
    EXPECT_EQ(qthost::ResultOf(QMessageBox::No), platform::kIdNo);
    EXPECT_EQ(qthost::ResultOf(QMessageBox::Ok), platform::kIdOk);
    EXPECT_EQ(qthost::ResultOf(QMessageBox::Cancel), platform::kIdCancel);
}

// The Windows filter alternates descriptions and patterns between bars and ends with two. Qt wants
// the patterns in brackets after the description, separated by spaces, and ";;" between filters. A
// description that already ends with its pattern, as "Text (*.txt)" does, doesn't get it twice.
TEST(SaveDialogFilter, WindowsFilterToQtFilters) {
    EXPECT_EQ(qthost::QtNameFilters(L"Text (*.txt)|*.txt||"), QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(qthost::QtNameFilters(L"Logs|*.txt;*.log|All|*.*||"),
              QStringLiteral("Logs (*.txt *.log);;All (*.*)"));
    EXPECT_EQ(qthost::QtNameFilters(L""), QString());
}

// The result is a * b / c rounded to the nearest whole number, halves away from zero: 1 * 6 / 4 =
// 1.5 gives 2 and -1.5 gives -2, while 5 * 13 / 8 = 8.125 gives 8. Plain integer division would
// give 1 and -1 for the halves.
TEST(DialogUnits, RoundedAsTheDialogManagerDoes) {
    const struct {
        int a, b, c, result;
    } cases[] = {{120, 13, 8, 195}, {1, 6, 4, 2}, {-1, 6, 4, -2}, {5, 13, 8, 8}, {0, 13, 8, 0}};
    for (const auto& c : cases) EXPECT_EQ(qthost::MulDiv(c.a, c.b, c.c), c.result);
}

TEST(MultiLineCaption, WordsWrapToTheWidth) {
    const QFontMetrics metrics{QFont()};
    const QString caption = QStringLiteral("Reboot PIC and re-read flash memory");
    // The limit is measured with the same metrics as the lines, so the test holds whatever the
    // default font is.
    const QString wrapped = qthost::WrapCaption(
        caption, metrics, metrics.horizontalAdvance(QStringLiteral("re-read flash")));
    for (const QString& line : wrapped.split(QLatin1Char('\n'))) {
        EXPECT_LE(metrics.horizontalAdvance(line),
                  metrics.horizontalAdvance(QStringLiteral("re-read flash")));
    }
    // Each break stands in for exactly one space, so putting the spaces back must restore the
    // caption with no word lost or split.
    EXPECT_EQ(QString(wrapped).replace(QLatin1Char('\n'), QLatin1Char(' ')), caption);
    EXPECT_GT(wrapped.count(QLatin1Char('\n')), 0);
}

TEST(QtTimers, StartingARunningIdReplacesIt) {
    qthost::QtTimerDriver driver;
    driver.Start(100, 100);
    // The id is the key: the second start must leave the new period in force. No event loop runs
    // here, so the test looks at the driver's state, not at timers firing.
    driver.Start(100, 300);
    EXPECT_TRUE(driver.IsRunning(100));
    EXPECT_EQ(driver.Period(100), 300u);
    driver.Start(7, 50);
    driver.Stop(100);
    EXPECT_FALSE(driver.IsRunning(100));
    EXPECT_TRUE(driver.IsRunning(7)) << "timers of other ids go on";
    driver.Stop(8);  // an id that never ran
}

}  // namespace
