/*
 * Turns Qt events into messages for the dialog, and the dialog's requests, made by control id,
 * into calls on Qt widgets. Clicks, list choices, timer ticks and paints go through Send to the
 * function that Connect installs; before that, and once it is cleared, they reach nobody. The text
 * of multi-line boxes lives in m_boxes and button captions in m_captions, so reading them back
 * does not depend on what a widget shows. The order of use is Connect, the dialog's own
 * initialisation, FinishInitialisation, RunModal and, once the link is closed, CloseWindow.
 */
#include "QtWindowHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextEdit>

#include "AboutBox.h"
#include "Artwork.h"
#include "BeforePaint.h"
#include "FramePacer.h"
#include "LinkChoiceBox.h"
#include "MessageBoxes.h"
#include "SaveDialog.h"
#include "UpDownControl.h"
#include "resources/ResourceIds.h"

namespace qthost {

namespace {

using resources::ControlKind;

constexpr int kVkControl = 0x11;
// The least time between two paints at pump points: the poll cycle's period, at which the
// display changes when the window is idle.
constexpr qint64 kPumpPaintMs = 100;

}  // namespace

// Members are built in the order the class declares them: the form is laid out on the window, and
// the boxes take both, so the window must stay declared before the form and the form before the
// boxes.
QtWindowHost::QtWindowHost(platform::IClock& clock, std::unique_ptr<ITimerDriver> timers)
    : m_window(std::make_unique<ControllerWindow>()),
      m_form(std::make_unique<TemplateForm>(*m_window, resources::ControllerDialog())),
      m_boxes(*m_window, *m_form),
      m_clock(clock),
      m_timers(timers ? std::move(timers) : std::make_unique<QtTimerDriver>()) {
    // The timer's id travels in the third field; the second, a control's id elsewhere, stays 0.
    m_timers->onFire = [this](unsigned id) { Send(Message{MessageKind::kTimer, 0, id, 0}); };
    // m_cancel is looked up when the window closes, not now, so a later Connect takes effect
    // without wiring again.
    m_window->onCancel = [this] {
        if (m_cancel) m_cancel();
    };
    m_window->onPaint = [this](QPainter& painter) {
        // The painter is lent for this one dispatch. EraseIconBackground and DrawIcon draw with
        // it, and do nothing once it is null again.
        m_painter = &painter;
        const DispatchResult result = Send(Message{MessageKind::kPaint});
        m_painter = nullptr;
        return result.handled;
    };
    // The window menu starts as a system menu does, with Close.
    QObject::connect(m_window->WindowMenu().addAction(QStringLiteral("&Close")),
                     &QAction::triggered, [this] { SendSysCommand(kScClose); });
    WireControls();
    m_pacer = new FramePacer(*m_window);  // owned by the window
    // Runs ahead of a window frame, so texts set several times since the last frame cost one
    // layout.
    m_pacer->beforePaint = [this] { m_boxes.ApplyTexts(); };
}

// Qt's override cursors form a stack for the whole application; one left on it would outlast this
// window.
QtWindowHost::~QtWindowHost() {
    while (m_waitCursors > 0) EndWaitCursor();
}

void QtWindowHost::Connect(std::function<DispatchResult(const Message&)> dispatch,
                           std::function<void()> cancel) {
    // Either function may be empty: Send tests the first, and the places that cancel test the
    // second.
    m_dispatch = std::move(dispatch);
    m_cancel = std::move(cancel);
}

// Runs once, from the constructor, when nothing is connected yet. The handlers therefore capture
// the id and go through Send, which finds the dialog when the event comes.
void QtWindowHost::WireControls() {
    for (const FormControl& entry : m_form->Controls()) {
        const int id = entry.control->id;
        if (id == resources::kIdStatic) continue;
        const ControlKind kind = entry.control->kind;
        // A single-line edit is not added: its text is kept by the widget itself and read back
        // from there.
        if (kind == ControlKind::kRichEdit ||
            (kind == ControlKind::kEdit &&
             (entry.control->styles & resources::style::kMultiLine) != 0)) {
            m_boxes.Add(id);
        }
        if (auto* rich = qobject_cast<QTextEdit*>(entry.widget)) {
            // Paints that do not wait for the window's frame (a repaint at once, a picture taken
            // of the widget) show the box's text too.
            new BeforePaint(*rich->viewport(), [this, id] { m_boxes.ApplyText(id); });
        }
        if (auto* button = qobject_cast<QAbstractButton*>(entry.widget)) {
            // The caption is kept as the template has it, since SetButtonBitmap later empties the
            // button's own text.
            m_captions[id] = std::wstring(entry.control->caption);
            // Qt emits clicked for the user's click but not for setChecked, so SetCheck sends the
            // dialog no message.
            QObject::connect(button, &QAbstractButton::clicked, [this, id] {
                const DispatchResult result = Send(Message{MessageKind::kButtonClicked, id});
                // "Close" is the dialog's cancel button: without a handler it cancels.
                if (!result.handled && id == platform::kIdCancel && m_cancel) m_cancel();
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(entry.widget)) {
            // The link choice is the template's one drop-down list; its items are the choices.
            for (std::wstring_view item : resources::kLinkChoices) {
                combo->addItem(QString::fromStdWString(std::wstring(item)));
            }
            // Adding the first item to an empty combo box selects it; the list must start with no
            // choice made.
            combo->setCurrentIndex(-1);
            // activated comes from the user's choice alone. SelectComboItem and SetComboItems
            // change the index without a kSelChange going back to the dialog.
            QObject::connect(combo, &QComboBox::activated, [this, id] {
                Send(Message{MessageKind::kSelChange, id});
            });
            if (auto* choice = dynamic_cast<LinkChoiceBox*>(combo)) {
                choice->beforePopup = [this, id] { Send(Message{MessageKind::kDropDown, id}); };
            }
        } else if (auto* spin = dynamic_cast<UpDownControl*>(entry.widget)) {
            // The step goes in the fourth field with its sign, as the control reports it.
            spin->onDelta = [this, id](int delta) {
                Send(Message{MessageKind::kDeltaPos, id, 0, delta});
            };
        }
    }
}

// Call it after the dialog's own initialisation, so that controls disabled or hidden there are
// passed over for the focus, and before RunModal shows the window.
void QtWindowHost::FinishInitialisation() {
    for (const FormControl& entry : m_form->Controls()) {
        const int id = entry.control->id;
        if (id == resources::kIdStatic) continue;
        // The dialog answers 1 for a control that should have the fixed-pitch system font; any
        // other answer leaves the font alone.
        if (Send(Message{MessageKind::kCtlColor, id}).result == 1) {
            entry.widget->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        }
    }
    // The dialog manager's focus for an initialisation that returned TRUE: the first tab stop.
    for (const FormControl& entry : m_form->Controls()) {
        // isHidden tells whether the control itself was hidden. isVisible would be false for all
        // of them here, as the window is not on screen yet, and no control would get the focus.
        if ((entry.control->styles & resources::style::kTabStop) != 0 &&
            entry.widget->isEnabled() && !entry.widget->isHidden()) {
            entry.widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// With no dialog connected the message is dropped and the caller gets a default result. Timer
// events that arrive after the dialog has gone end here.
DispatchResult QtWindowHost::Send(const Message& message) {
    return m_dispatch ? m_dispatch(message) : DispatchResult{};
}

void QtWindowHost::DeviceChanged(bool arrival) {
    Send(Message{MessageKind::kDeviceChange, 0, arrival ? kDeviceArrival : kDeviceRemoval});
}

void QtWindowHost::SendSysCommand(unsigned command) {
    const DispatchResult result = Send(Message{MessageKind::kSysCommand, 0, command, 0});
    // The low four bits of a system command are not part of its identity, so they are masked off:
    // 0xF063 & 0xFFF0 gives 0xF060 and still counts as Close.
    if (!result.handled && (command & 0xFFF0u) == kScClose && m_cancel) m_cancel();
}

bool QtWindowHost::HasControl(int id) const {
    return Widget(id) != nullptr;
}

// The order matters. The boxes come first because their widgets do not keep the program's CR LF
// line ends, and may not hold the latest text yet. Captions come from the map, as a button with a
// bitmap has no text of its own.
std::wstring QtWindowHost::GetText(int id) const {
    if (m_boxes.Has(id)) return m_boxes.Text(id);
    QWidget* widget = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdWString();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdWString();
    if (auto it = m_captions.find(id); it != m_captions.end()) return it->second;
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdWString();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title().toStdWString();
    return {};
}

void QtWindowHost::SetText(int id, const std::wstring& text) {
    QWidget* widget = Widget(id);
    if (widget == nullptr) return;
    if (m_boxes.Has(id)) {
        m_boxes.SetText(id, text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The poll cycle sets the same values again and again; an unchanged box is left alone
        // rather than redrawn.
        const QString value = QString::fromStdWString(text);
        // Returning here also keeps the user's cursor and selection, which setText would lose.
        if (edit->text() == value) return;
        edit->setText(value);
        // setText leaves the cursor at the end, which would scroll a long value so that its tail
        // shows; position 0 shows its beginning.
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        m_captions[id] = text;
        // A button with a bitmap only has its stored caption changed; setting the text would draw
        // it beside the face.
        if (button->icon().isNull()) button->setText(QString::fromStdWString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(QString::fromStdWString(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(QString::fromStdWString(text));
    }
}

void QtWindowHost::Enable(int id, bool enabled) {
    if (QWidget* widget = Widget(id)) widget->setEnabled(enabled);
}

void QtWindowHost::Show(int id, bool visible) {
    if (QWidget* widget = Widget(id)) widget->setVisible(visible);
    // A box that has just come into view may have appended text waiting for it.
    m_boxes.FlushShown();
}

int QtWindowHost::GetCheck(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Widget(id));
    return button != nullptr && button->isChecked() ? 1 : 0;
}

void QtWindowHost::SetCheck(int id, int state) {
    if (auto* button = qobject_cast<QAbstractButton*>(Widget(id))) button->setChecked(state != 0);
}

std::wstring QtWindowHost::GetComboSelection(int id) const {
    auto* combo = qobject_cast<QComboBox*>(Widget(id));
    if (combo == nullptr || combo->currentIndex() < 0) return {};
    return combo->currentText().toStdWString();
}

// Looks for an equal item first and for a prefix second, both without regard to case. With the
// items "COM10" and "COM1", "com1" picks the second; a prefix search alone would stop at the
// first. With no match the selection stays as it was and the result is false.
bool QtWindowHost::SelectComboItem(int id, const std::wstring& prefix) {
    auto* combo = qobject_cast<QComboBox*>(Widget(id));
    if (combo == nullptr) return false;
    const QString wanted = QString::fromStdWString(prefix);
    int index = -1;
    for (int i = 0; i < combo->count() && index < 0; ++i) {
        if (combo->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) index = i;
    }
    for (int i = 0; i < combo->count() && index < 0; ++i) {
        if (combo->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) index = i;
    }
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    return true;
}

void QtWindowHost::SetComboItems(int id, const std::vector<platform::ComboItem>& items) {
    auto* combo = qobject_cast<QComboBox*>(Widget(id));
    if (combo == nullptr) return;
    // Clearing and filling move the current index; listeners must not take these steps for a
    // change of choice.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const platform::ComboItem& item : items) {
        combo->addItem(QString::fromStdWString(item.text));
        if (!item.enabled) {
            // An entry that cannot be chosen is shown greyed and does not take a click.
            if (auto* model = qobject_cast<QStandardItemModel*>(combo->model())) {
                // The item just added is the last row, hence count() - 1.
                QStandardItem* row = model->item(combo->count() - 1);
                row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            }
        }
    }
    // The old choice is not carried over; the caller selects again if it wants one.
    combo->setCurrentIndex(-1);
    // The signals are blocked here, so the tooltip is brought up to date by a direct call.
    if (auto* choice = dynamic_cast<LinkChoiceBox*>(combo)) choice->ShowSelectionInTooltip();
}

void QtWindowHost::SetFocus(int id) {
    if (QWidget* widget = Widget(id)) widget->setFocus(Qt::OtherFocusReason);
}

void QtWindowHost::SetSelection(int id, int start, int end) {
    QWidget* widget = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const int length = static_cast<int>(edit->text().size());
        // A negative position means the end, and one past the end is cut to it. For a text of 5
        // characters, 0 and -1 select all 5, while -1 and -1 give start 5 and length 0: just the
        // cursor at the end.
        const int from = start < 0 ? length : std::min(start, length);
        const int to = end < 0 ? length : std::min(end, length);
        edit->setSelection(from, to - from);
        return;
    }
    // Positions in a multi-line box count CR LF as two characters, so m_boxes, which holds that
    // text, has to interpret them.
    m_boxes.Select(id, start, end);
}

void QtWindowHost::AppendAtEnd(int id, const std::wstring& text) {
    QWidget* widget = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // A single-line edit changes at once. A multi-line box may show the addition later, though
        // GetText returns it straight away.
        edit->setText(edit->text() + QString::fromStdWString(text));
        return;
    }
    if (DocumentOf(widget) != nullptr) m_boxes.Append(id, text);
}

void QtWindowHost::UpdateNow(int id) {
    // The appended text must be in the widget before the repaint, which happens within this call
    // and not at the next frame.
    m_boxes.Flush(id);
    if (QWidget* widget = Widget(id)) widget->repaint();
}

platform::Size QtWindowHost::GetClientSize(int id) const {
    QWidget* widget = Widget(id);
    if (widget == nullptr) return {};
    QSize size = widget->size();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        // The client area lies inside the border and beside a permanent scroll bar.
        const int frame = area->frameWidth();
        // A box of 200 by 60 with a frame of 2 leaves 196 by 56; a permanent scroll bar 16 wide
        // then leaves 180 by 56.
        size -= QSize(2 * frame, 2 * frame);
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
            size.rwidth() -= area->verticalScrollBar()->sizeHint().width();
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        size = label->contentsRect().size();
    }
    return {size.width(), size.height()};
}

void QtWindowHost::SetDefaultCharFormat(int id, const platform::CharFormat& format) {
    QWidget* widget = Widget(id);
    if (DocumentOf(widget) == nullptr) return;
    QFont font(QString::fromStdWString(format.face));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A twip is a twentieth of a point.
    if (format.heightTwips > 0) font.setPointSizeF(format.heightTwips / 20.0);
    font.setBold(false);
    font.setItalic(false);
    widget->setFont(font);
    // Half the client height, rounded down, makes two lines fit: 57 pixels give 28 for each. The
    // lower bound of 1 covers a box with hardly any height.
    if (qobject_cast<QTextEdit*>(widget) != nullptr) {
        m_boxes.SetLineHeight(id, std::max(1, GetClientSize(id).height / 2));
    }
    // Starts from the widget's present palette and changes the text colour alone, so a background
    // set by SetBackgroundColour survives, whichever is called first.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, QColor(format.colour.r, format.colour.g, format.colour.b));
    widget->setPalette(palette);
}

void QtWindowHost::SetBackgroundColour(int id, platform::Rgb colour) {
    QWidget* widget = Widget(id);
    if (widget == nullptr) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(colour.r, colour.g, colour.b));
    widget->setPalette(palette);
}

// On false the button is unchanged and still shows its caption.
bool QtWindowHost::SetButtonBitmap(int id, int bitmapId) {
    auto* button = qobject_cast<QPushButton*>(Widget(id));
    if (button == nullptr) return false;
    // The face shows inside the button's raised edge, cut to fit as a bitmap button does.
    const QPixmap face = KeyFace(bitmapId, button->size() - QSize(4, 4));
    if (face.isNull()) return false;
    button->setIcon(QIcon(face));
    button->setIconSize(face.size());
    button->setText(QString());
    // With the visible text gone, this is what a screen reader has to announce.
    button->setAccessibleName(QString::fromStdWString(m_captions[id]));
    return true;
}

void QtWindowHost::AppendSystemMenuSeparator() {
    m_window->WindowMenu().addSeparator();
}

void QtWindowHost::AppendSystemMenuItem(unsigned command, const std::wstring& text) {
    QAction* action = m_window->WindowMenu().addAction(QString::fromStdWString(text));
    // The command is captured by value and takes the same path as Close, so the dialog receives
    // both as kSysCommand.
    QObject::connect(action, &QAction::triggered, [this, command] { SendSysCommand(command); });
}

std::wstring QtWindowHost::LoadStringResource(int stringId) const {
    return std::wstring(resources::StringResource(stringId));
}

void QtWindowHost::SetIcons(int iconId) {
    if (iconId == resources::kIdrMainFrame) m_window->setWindowIcon(AppIcon());
}

void QtWindowHost::SetClientHeight(int clientHeight) {
    // The window keeps its width and top edge; its frame is not resizable.
    m_window->setFixedSize(m_window->width(), clientHeight);
    // A taller window can uncover boxes whose appended text was held back.
    m_boxes.FlushShown();
}

bool QtWindowHost::IsIconic() const {
    return m_window->isMinimized();
}

platform::Size QtWindowHost::GetWindowClientSize() const {
    return {m_window->width(), m_window->height()};
}

platform::Size QtWindowHost::GetSystemIconSize() const {
    const int size = m_window->style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {size, size};
}

void QtWindowHost::EraseIconBackground() {
    // Outside a paint message there is no painter, and the call has no effect.
    if (m_painter != nullptr) m_painter->fillRect(m_window->rect(), m_window->palette().window());
}

void QtWindowHost::DrawIcon(int x, int y) {
    if (m_painter == nullptr) return;
    const platform::Size size = GetSystemIconSize();
    m_painter->drawPixmap(x, y, AppIcon().pixmap(size.width, size.height));
}

void QtWindowHost::ShowAboutBox() {
    RunAboutBox(m_window.get());
}

void QtWindowHost::ShowLiveChart(const platform::LiveChartFeed& feed) {
    // A closed chart is opened afresh: it plots from the moment it opens.
    if (m_liveChart && !m_liveChart->isVisible()) m_liveChart.reset();
    // The feed is used only when a window is created; a chart still open keeps the one it was
    // given and just comes to the front.
    if (!m_liveChart) m_liveChart = std::make_unique<LiveChartWindow>(*this, feed);
    m_liveChart->show();
    m_liveChart->raise();
    m_liveChart->activateWindow();
}

void QtWindowHost::EndDialog(int result) {
    m_ended = true;
    m_endResult = result;
    // exit only asks the loop to stop: the handler that called EndDialog still runs to its end
    // before RunModal returns.
    if (m_modalLoop != nullptr) m_modalLoop->exit(result);
}

int QtWindowHost::RunModal() {
    m_ended = false;
    m_endResult = platform::kIdCancel;  // also when the application quits under the window
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    // Showing the window can already run handlers. If one ends the dialog, there is no loop yet to
    // stop, and starting one now would wait for an end that has already come.
    if (!m_ended) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        // The loop is a local object; EndDialog must not find a pointer to it after this block.
        m_modalLoop = nullptr;
    }
    return m_endResult;
}

void QtWindowHost::CloseWindow() {
    // The chart was built on this host, so it goes before the controller window does.
    m_liveChart.reset();
    m_window->done(m_endResult);
}

int QtWindowHost::ShowMessageBox(const std::wstring& text, unsigned type) {
    return RunMessageBox(m_window.get(), text, type);
}

platform::SaveDialogOutcome QtWindowHost::SaveFileDialog(const platform::SaveDialogRequest& request,
                                                         std::wstring& chosenPath) {
    // The save dialog runs its own event loop, so timer messages can reach the dialog while this
    // call waits.
    return RunSaveDialog(m_window.get(), request, chosenPath);
}

void QtWindowHost::SetTimer(unsigned id, unsigned periodMs) {
    m_timers->Start(id, periodMs);
}

void QtWindowHost::KillTimer(unsigned id) {
    m_timers->Stop(id);
}

std::int16_t QtWindowHost::GetKeyState(int virtualKey) const {
    // The state as of the input events handled so far, as GetKeyState gives it; asking the
    // window system instead would cost a round trip to the X server on every poll tick.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    // Only Shift, Control and Alt are known here; any other key reads as up. A held key gives
    // -0x8000, which passes both a test for a negative value and one for bit 0x8000.
    const bool down = (virtualKey == platform::kVkShift && held.testFlag(Qt::ShiftModifier)) ||
                      (virtualKey == kVkControl && held.testFlag(Qt::ControlModifier)) ||
                      (virtualKey == platform::kVkMenu && held.testFlag(Qt::AltModifier));
    // The high bit of the 16-bit state marks a key that is down.
    return down ? static_cast<std::int16_t>(-0x8000) : std::int16_t{0};
}

bool QtWindowHost::PumpMessages() {
    // Done before the events are handled, so that a paint among them already shows the new text.
    m_boxes.FlushShown();
    // A pump point lets the window breathe within a long handler (a download, once per record),
    // and a paint there delays the handler's next request to the cleaner: the window shows its
    // progress at the pace the poll cycle refreshes the display, not at every screen frame.
    m_pacer->SetLeastIntervalMs(kPumpPaintMs);
    // Handlers can run inside this call, a timer's or a click's for instance, while the caller is
    // still in the middle of its own.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The limit applies to this pass alone; ordinary paints are not held back.
    m_pacer->SetLeastIntervalMs(0);
    // False means the application is closing down. The end of the dialog is not reported here;
    // HasEnded tells that.
    return !QCoreApplication::closingDown();
}

void QtWindowHost::BeginWaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_waitCursors;
}

void QtWindowHost::EndWaitCursor() {
    // A surplus call is ignored, as restoring once more could remove a cursor that other code had
    // set.
    if (m_waitCursors == 0) return;
    QGuiApplication::restoreOverrideCursor();
    --m_waitCursors;
}

void QtWindowHost::MessageBeep(unsigned) {
    QApplication::beep();
}

void QtWindowHost::Beep(unsigned, unsigned durationMs) {
    // The desktop has no tone generator for programs; its bell stands in, for as long.
    QApplication::beep();
    // The call returns only when the duration has passed on the host's clock, so tones played in a
    // row keep their rhythm.
    m_clock.Sleep(durationMs);
}

}  // namespace qthost
