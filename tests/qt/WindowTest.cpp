// The controller window on Qt: its controls from the template, its layouts, its look.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "QtApplicationShell.h"
#include "TestWindowHost.h"
#include "WindowFixture.h"
#include "resources/DialogTemplate.h"
#include "window/ControlIds.h"

namespace {

using resources::ControlKind;

// What a control shows as its caption.
QString ShownCaption(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    return {};
}

bool IsKey(int id) {
    return id == ids::kKeyLeft || id == ids::kKeyRight || id == ids::kKeyMinus ||
           id == ids::kKeyPlus;
}

class WindowTest : public WindowFixture {};

TEST_F(WindowTest, EveryTemplateControlWithItsCaptionGeometryAndState) {
    Start();
    const resources::DialogTemplate& dialog = resources::ControllerDialog();
    // Base units measured here, from the window's font, as dialog units are defined.
    const QFontMetrics metrics(host->Window().font());
    const int baseX = (metrics.horizontalAdvance(
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           26 +
                       1) /
                      2;
    const int baseY = metrics.height();
    const auto px = [](int dlu, int base, int per) {
        return static_cast<int>(std::lround(static_cast<double>(dlu) * base / per));
    };
    // The same start on the headless host says what the dialog asked for.
    testhost::TestWindowHost headless(clock);
    platform::Platform headlessPlatform{headless, clock, serialPorts, hidBus, files, codec};
    CQuiveltaUSBDlg reference(headlessPlatform);
    headless.dispatch = [&](const Message& m) { reference.Dispatch(m); };
    reference.OnInitDialog();

    for (const resources::ControlTemplate& control : dialog.controls) {
        if (control.id == resources::kIdStatic) continue;
        SCOPED_TRACE(control.id);
        QWidget* widget =
            host->Window().findChild<QWidget*>(QStringLiteral("control_%1").arg(control.id));
        ASSERT_NE(widget, nullptr);
        ASSERT_EQ(widget, Widget(control.id));
        EXPECT_EQ(widget->x(), px(control.rect.x, baseX, 4));
        EXPECT_EQ(widget->y(), px(control.rect.y, baseY, 8));
        EXPECT_EQ(widget->width(), px(control.rect.cx, baseX, 4));
        if (control.kind != ControlKind::kComboBox) {  // a combo's height includes its list
            EXPECT_EQ(widget->height(), px(control.rect.cy, baseY, 8));
        }
        const QString caption = QString::fromStdWString(std::wstring(control.caption));
        if (IsKey(control.id)) {
            EXPECT_TRUE(ShownCaption(widget).isEmpty()) << "the key face replaces the caption";
            EXPECT_FALSE(qobject_cast<QPushButton*>(widget)->icon().isNull());
            EXPECT_EQ(host->GetText(control.id), caption.toStdWString());
        } else if (control.kind == ControlKind::kPushButton ||
                   control.kind == ControlKind::kCheckBox) {
            EXPECT_EQ(ShownCaption(widget).replace(QLatin1Char('\n'), QLatin1Char(' ')), caption);
        }
        EXPECT_EQ(widget->isEnabled(), headless.IsEnabled(control.id));
        EXPECT_EQ(widget->isHidden(), !headless.Control(control.id).visible);
        EXPECT_EQ(host->GetText(control.id), headless.GetText(control.id));
    }
    reference.DestroyWindow();
    EXPECT_TRUE(Widget(ids::kCompactMark)->isHidden());
    EXPECT_TRUE(Widget(ids::kLogViewMark)->isHidden());
    EXPECT_EQ(host->Window().windowTitle(), QStringLiteral("Quivelta USB controller"));
    EXPECT_TRUE(qobject_cast<QPushButton*>(Widget(ids::kClose))->isDefault());
    EXPECT_EQ(host->Window().focusWidget(), Widget(ids::kClose)) << "the first tab stop";
    auto* port = qobject_cast<QComboBox*>(Widget(ids::kPort));
    ASSERT_EQ(port->count(), 16);
    EXPECT_EQ(port->currentText(), QStringLiteral("USB"));
    EXPECT_EQ(port->itemText(15), QStringLiteral("COM15"));
}

// Pixel anchors for the font the project's test machines have (fonts-dejavu-core): the dialog
// font falls back to DejaVu Sans at 8 points; on the offscreen platform its 52 letters measure
// 353 pixels, (353 / 26 + 1) / 2 = 7 pixels a letter, in lines 13 pixels high. Each dialog unit
// is then 7/4 pixels across and 13/8 down, rounded half away from zero.
TEST_F(WindowTest, GeometryInPixelsForTheInstalledFont) {
    Start();
    const QFontInfo font(host->Window().font());
    ASSERT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(font.pointSize(), 8);
    const QFontMetrics metrics(host->Window().font());
    ASSERT_EQ(metrics.horizontalAdvance(
                  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
              353);
    ASSERT_EQ(metrics.height(), 13);
    EXPECT_EQ(host->Form().Units().x, 7);
    EXPECT_EQ(host->Form().Units().y, 13);
    EXPECT_EQ(host->Window().width(), 571);  // 326 units: 570.5
    EXPECT_EQ(ClientHeight(), 195);          // the compact layout's 120 units
    // "Close" at (267, 89), 54 x 14 units: 467.25, 144.625, 94.5 and 22.75 pixels.
    EXPECT_EQ(Widget(ids::kClose)->geometry(), QRect(467, 145, 95, 23));
    // The display at (42, 9), 201 x 45 units: 73.5, 14.625, 351.75 and 73.125 pixels.
    EXPECT_EQ(Widget(ids::kDisplay)->geometry(), QRect(74, 15, 352, 73));
}

TEST_F(WindowTest, TabOrderFollowsTheTemplate) {
    Start();
    std::vector<QWidget*> stops;
    for (const resources::ControlTemplate& control : resources::ControllerDialog().controls) {
        if (control.styles & resources::style::kTabStop) stops.push_back(Widget(control.id));
    }
    // Tab goes from stop to stop; what lies between in Qt's chain takes no tab focus.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        QWidget* next = stops[i]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, stops[i + 1]) << "after stop " << i;
    }
}

TEST_F(WindowTest, CompactLayoutLogViewAndCollapse) {
    cleaner.MakeRecords(2);
    Start();
    EXPECT_EQ(ClientHeight(), DluY(120));
    const int top = host->Window().y();
    ConnectAndReadOut();
    QTest::mouseClick(Widget(ids::kViewLog), Qt::LeftButton);
    EXPECT_EQ(ClientHeight(), DluY(231));
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(Widget(ids::kLogBox))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Serial number ")));
    QTest::mouseClick(Widget(ids::kCollapse), Qt::LeftButton);
    EXPECT_EQ(ClientHeight(), DluY(120));
    EXPECT_EQ(host->Window().y(), top);
}

TEST_F(WindowTest, ServiceLayoutShowsEverything) {
    cleaner.MakeRecords(2);
    Start(kServiceArguments);
    EXPECT_EQ(ClientHeight(), DluY(382));
    EXPECT_TRUE(Widget(ids::kCollapse)->isHidden());
    ConnectAndReadOut();
    QTest::mouseClick(Widget(ids::kViewLog), Qt::LeftButton);
    EXPECT_EQ(ClientHeight(), DluY(382));
}

TEST_F(WindowTest, DisplayAndLogBoxLook) {
    Start();
    auto* display = qobject_cast<QTextEdit*>(Widget(ids::kDisplay));
    ASSERT_NE(display, nullptr);
    const int h = host->GetClientSize(ids::kDisplay).height;
    EXPECT_EQ(h, display->height() - 2) << "inside a one-pixel border";
    // 7 twips per pixel of height; a twip is a twentieth of a point.
    EXPECT_DOUBLE_EQ(display->font().pointSizeF(), 7.0 * h / 20.0);
    EXPECT_TRUE(QFontInfo(display->font()).fixedPitch());
    EXPECT_FALSE(display->font().bold());
    EXPECT_EQ(display->palette().color(QPalette::Base), QColor(32, 0, 255));
    EXPECT_EQ(display->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_TRUE(display->isReadOnly());
    auto* log = Widget(ids::kLogBox);
    EXPECT_EQ(log->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(log)->isReadOnly());
}

TEST_F(WindowTest, LogBoxTakesAppendedTextWholeBeforeTheWindowHandlesEvents) {
    Start();
    auto* log = qobject_cast<QPlainTextEdit*>(Widget(ids::kLogBox));
    ASSERT_NE(log, nullptr);
    // Below the compact layout the box takes what was appended once the window shows it.
    host->SetText(ids::kLogBox, L"");
    host->AppendAtEnd(ids::kLogBox, L"hidden");
    host->PumpMessages();
    EXPECT_EQ(host->GetText(ids::kLogBox), L"hidden");
    EXPECT_EQ(log->toPlainText(), QString());
    host->SetClientHeight(DluY(231));
    EXPECT_EQ(log->toPlainText(), QStringLiteral("hidden"));

    host->SetText(ids::kLogBox, L"old\r\n");
    // A line end split over two appends, as over two log chunks, is one line end.
    host->AppendAtEnd(ids::kLogBox, L"Cycle 1\r");
    host->AppendAtEnd(ids::kLogBox, L"\nSet 40C");
    EXPECT_EQ(host->GetText(ids::kLogBox), L"old\r\nCycle 1\r\nSet 40C");
    host->PumpMessages();
    EXPECT_EQ(log->toPlainText(), QStringLiteral("old\nCycle 1\nSet 40C"));
    EXPECT_EQ(log->textCursor().position(), log->document()->characterCount() - 1)
        << "the caret at the end, scrolled to";
    // Text replaced before the widget took an append replaces that too.
    host->AppendAtEnd(ids::kLogBox, L" lost");
    host->SetText(ids::kLogBox, L"new");
    host->PumpMessages();
    EXPECT_EQ(log->toPlainText(), QStringLiteral("new"));
    // Without a pump point the next round of the event loop takes it.
    host->AppendAtEnd(ids::kLogBox, L" and more");
    QCoreApplication::processEvents();
    EXPECT_EQ(log->toPlainText(), QStringLiteral("new and more"));
}

TEST_F(WindowTest, LogBoxSetAgainToItsTextKeepsItAndPutsTheCaretAtTheStart) {
    Start();
    auto* log = qobject_cast<QPlainTextEdit*>(Widget(ids::kLogBox));
    ASSERT_NE(log, nullptr);
    // Hidden below the compact layout: the appends wait, and so does the caret.
    host->SetText(ids::kLogBox, L"Header\r\n");
    host->AppendAtEnd(ids::kLogBox, L"Cycle 1\r\nCycle 2");
    host->SetText(ids::kLogBox, L"Header\r\nCycle 1\r\nCycle 2");
    host->PumpMessages();
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Header\n"));
    host->SetClientHeight(DluY(231));
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Header\nCycle 1\nCycle 2"));
    EXPECT_EQ(log->textCursor().position(), 0);
    // Shown: the text stays, the caret goes from the end to the start.
    host->AppendAtEnd(ids::kLogBox, L"\r\nCycle 3");
    host->PumpMessages();
    EXPECT_EQ(log->textCursor().position(), log->document()->characterCount() - 1);
    host->SetText(ids::kLogBox, L"Header\r\nCycle 1\r\nCycle 2\r\nCycle 3");
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Header\nCycle 1\nCycle 2\nCycle 3"));
    EXPECT_EQ(log->textCursor().position(), 0);
    EXPECT_EQ(host->GetText(ids::kLogBox), L"Header\r\nCycle 1\r\nCycle 2\r\nCycle 3");
}

// Positions are the program's: an edit box counts a CR LF line end as two characters, the rich
// edit display as one; -1 is the end of the text.
TEST_F(WindowTest, SelectionPositionsCountLineEndsAsEachBoxDoes) {
    Start();
    const struct {
        int id;
        const wchar_t* text;
        int start, end;
        int widgetStart, widgetEnd;
    } cases[] = {
        {ids::kLogBox, L"ab\r\ncd\r\nef", 0, 2, 0, 2},
        {ids::kLogBox, L"ab\r\ncd\r\nef", 4, 6, 3, 5},
        {ids::kLogBox, L"ab\r\ncd\r\nef", 8, -1, 6, 8},
        {ids::kLogBox, L"A\r\nBC", 3, 5, 2, 4},
        {ids::kDisplay, L"A\r\nBC", 2, 4, 2, 4},
        {ids::kDisplay, L"SET 40C\r\nRUN", 8, -1, 8, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.start << ".." << c.end);
        host->SetText(c.id, c.text);
        host->SetSelection(c.id, c.start, c.end);
        QWidget* widget = Widget(c.id);
        const QTextCursor cursor = qobject_cast<QTextEdit*>(widget)
                                       ? qobject_cast<QTextEdit*>(widget)->textCursor()
                                       : qobject_cast<QPlainTextEdit*>(widget)->textCursor();
        EXPECT_EQ(cursor.selectionStart(), c.widgetStart);
        EXPECT_EQ(cursor.selectionEnd(), c.widgetEnd);
    }
}

TEST_F(WindowTest, DisplayTextKeepsTheLinePitchOfHalfItsHeight) {
    Start();
    auto* display = qobject_cast<QTextEdit*>(Widget(ids::kDisplay));
    ASSERT_NE(display, nullptr);
    const int pitch = host->GetClientSize(ids::kDisplay).height / 2;
    for (const wchar_t* text : {L"Fetching  7", L"SET 40C\r\nRUN 12:00", L"", L"A\r\nB"}) {
        host->SetText(ids::kDisplay, text);
        EXPECT_EQ(host->GetText(ids::kDisplay), text);
        EXPECT_EQ(DisplayShows(), QString::fromWCharArray(text).replace("\r\n", "\n"));
        for (QTextBlock block = display->document()->begin(); block.isValid();
             block = block.next()) {
            EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight) << text;
            EXPECT_EQ(block.blockFormat().lineHeight(), pitch) << text;
        }
        EXPECT_EQ(display->textCursor().position(), 0);
    }
    // Added to before the display painted: shown once.
    host->SetText(ids::kDisplay, L"SET 40C");
    host->AppendAtEnd(ids::kDisplay, L"\r\nRUN");
    EXPECT_EQ(DisplayShows(), QStringLiteral("SET 40C\nRUN"));
    QCoreApplication::processEvents();
    EXPECT_EQ(DisplayShows(), QStringLiteral("SET 40C\nRUN"));
}

TEST_F(WindowTest, DisplayPaintsAtPumpPointsAtTheTenthOfASecondAndShowsTheLastText) {
    Start();
    auto* display = qobject_cast<QTextEdit*>(Widget(ids::kDisplay));
    ASSERT_NE(display, nullptr);
    QTest::qWait(100);
    PaintCounter counter(*display->viewport());
    int laidOut = 0;  // the display's document changed and is laid out again
    QObject::connect(display->document(), &QTextDocument::contentsChanged, [&] { ++laidOut; });
    // As a download shows its progress: a new text per record, a pump point after each, and
    // the record's exchanges between pump points (5 ms, several records a screen frame).
    constexpr int kChanges = 80;
    constexpr int kRecordMs = 5;
    constexpr double kLeastIntervalMs = 100;
    QElapsedTimer elapsed;
    elapsed.start();
    int beforeLast = 0;
    for (int i = 0; i < kChanges; ++i) {
        host->SetText(ids::kDisplay, L"Fetching  " + std::to_wstring(i));
        beforeLast = counter.paints;
        host->PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(kRecordMs));
    }
    const double spentMs = static_cast<double>(elapsed.elapsed());
    // One paint at once, then one per tenth of a second begun since.
    EXPECT_LE(counter.paints, 2 + static_cast<int>(spentMs / kLeastIntervalMs))
        << kChanges << " changes in " << spentMs << " ms";
    EXPECT_GE(counter.paints, 1) << "the pump points show the progress";
    // The document takes the text of the paint, not every text set.
    EXPECT_LE(laidOut, counter.paints);
    // The last text is painted once the handler returns to the event loop.
    QTest::qWait(static_cast<int>(2 * kLeastIntervalMs));
    EXPECT_GT(counter.paints, beforeLast);
    EXPECT_EQ(display->toPlainText(), QStringLiteral("Fetching  79"));
}

TEST_F(WindowTest, DisplayPaintsAtMostOncePerScreenFrameOutsidePumpPoints) {
    Start();
    auto* display = qobject_cast<QTextEdit*>(Widget(ids::kDisplay));
    ASSERT_NE(display, nullptr);
    QTest::qWait(100);
    PaintCounter counter(*display->viewport());
    const double frameMs = 1000.0 / host->Window().screen()->refreshRate();
    // Texts set from the event loop (poll ticks, key presses), after a download's pump point:
    // painted at the screen's pace.
    host->PumpMessages();
    constexpr int kChanges = 30;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < kChanges; ++i) {
        host->SetText(ids::kDisplay, L"SET " + std::to_wstring(i) + L"C");
        QTest::qWait(static_cast<int>(frameMs) + 2);
    }
    const double spentMs = static_cast<double>(elapsed.elapsed());
    EXPECT_LE(counter.paints, 2 + static_cast<int>(spentMs / frameMs));
    // Changes a frame or more apart are each shown: the pump points' tenth does not hold here.
    EXPECT_GE(counter.paints, kChanges / 2) << kChanges << " changes in " << spentMs << " ms";
}

TEST_F(WindowTest, WindowMenuCarriesTheAboutItem) {
    Start();
    const QList<QAction*> actions = host->Window().WindowMenu().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("&About QuiveltaUSB..."));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Save activity record..."));

    QString title, version;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("QuiveltaUSB"))) version = label->text();
        }
        QTest::keyClick(about, Qt::Key_Escape);
    });
    actions[2]->trigger();
    EXPECT_EQ(title, QStringLiteral("About QuiveltaUSB"));
    EXPECT_EQ(version, QStringLiteral("QuiveltaUSB, Version 2.212"));
    EXPECT_TRUE(host->Window().isVisible()) << "the About box leaves the window open";
}

TEST_F(WindowTest, EscapeEndsTheDialog) {
    Start();
    QTest::keyClick(&host->Window(), Qt::Key_Escape);
    EXPECT_TRUE(host->HasEnded());
    EXPECT_EQ(host->EndResult(), platform::kIdCancel);
    EXPECT_TRUE(host->Window().isVisible()) << "the window stays until it is closed";
    host->CloseWindow();
    EXPECT_FALSE(host->Window().isVisible());
    EXPECT_EQ(host->Window().result(), platform::kIdCancel);
}

// Notes, when the window is hidden, whether the link was still open then.
class HideWatcher : public QObject {
  public:
    HideWatcher(QWidget& window, std::function<bool()> linkOpen) : m_linkOpen(std::move(linkOpen)) {
        window.installEventFilter(this);
    }
    std::vector<bool> linkOpenAtHide;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) linkOpenAtHide.push_back(m_linkOpen());
        return false;
    }

  private:
    std::function<bool()> m_linkOpen;
};

TEST_F(WindowTest, TheShellClosesTheLinkBeforeTheWindowGoes) {
    platform = std::make_unique<platform::Platform>(
        platform::Platform{*host, clock, serialPorts, hidBus, files, codec});
    dlg = std::make_unique<CQuiveltaUSBDlg>(*platform);
    HideWatcher watcher(host->Window(), [this] { return dlg->IsLinkOpen(); });
    bool linkWasOpen = false;
    QTimer::singleShot(0, [&] {
        Ticks(1);  // connects
        linkWasOpen = dlg->IsLinkOpen();
        QTest::keyClick(&host->Window(), Qt::Key_Escape);
    });
    qthost::QtApplicationShell shell(*host);
    EXPECT_EQ(shell.RunModal(*dlg), platform::kIdCancel);
    EXPECT_TRUE(linkWasOpen);
    EXPECT_FALSE(dlg->IsLinkOpen());
    EXPECT_FALSE(host->Window().isVisible());
    EXPECT_EQ(watcher.linkOpenAtHide, std::vector<bool>{false});
}

// A picture of the window after a whole poll cycle, for people to look at.
class ScreenshotTest : public WindowFixture {
  protected:
    void Take(const std::wstring& arguments, const QString& name) {
        cleaner.MakeRecords(3);
        Start(arguments);
        ConnectAndReadOut();
        const QImage picture = host->Window().grab().toImage();
        EXPECT_EQ(picture.size(), host->Window().size());
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUIVELTA_SCREENSHOT_DIR)));
        EXPECT_TRUE(picture.save(QStringLiteral(QUIVELTA_SCREENSHOT_DIR "/%1.png").arg(name)));
    }
};

TEST_F(ScreenshotTest, CompactLayout) {
    Take(L"", QStringLiteral("compact"));
}
TEST_F(ScreenshotTest, ServiceLayout) {
    Take(kServiceArguments, QStringLiteral("service"));
}

}  // namespace
