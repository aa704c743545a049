// The Qt window with the controller dialog, a simulated cleaner on its devices and timers in
// virtual time. Modal boxes are answered by the test through AnswerNextBox.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "MemoryFileSystem.h"
#include "QtWindowHost.h"
#include "SimDevices.h"
#include "VirtualClock.h"
#include "VirtualTimers.h"
#include "platform/Platform.h"
#include "platform/test/TestEnvironment.h"
#include "sim/Cleaner.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

inline constexpr const wchar_t* kServiceArguments = L"obTuFenqQvpYd";

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Counts the paints a widget receives, and the pixels of the largest one.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;
    long long largest = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        long long pixels = 0;
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
            pixels += static_cast<long long>(rect.width()) * rect.height();
        }
        largest = std::max(largest, pixels);
        return false;
    }
};

class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture() {
        auto owned = std::make_unique<VirtualTimers>(clock);
        timers = owned.get();
        host = std::make_unique<qthost::QtWindowHost>(clock, std::move(owned));
    }

    void Start(const std::wstring& arguments = L"") {
        testhost::UseBuiltInServiceUnlock();
        platform = std::make_unique<platform::Platform>(
            platform::Platform{*host, clock, serialPorts, hidBus, files, codec});
        dlg = std::make_unique<CQuiveltaUSBDlg>(*platform, arguments);
        host->Connect([this](const Message& m) { return dlg->Dispatch(m); },
                      [this] { dlg->OnCancel(); });
        dlg->OnInitDialog();
        host->FinishInitialisation();
        host->Window().show();
    }
    // As the program ends: the link closes, then the window and the chart window it opened go
    // while the dialog that feeds the chart is still there.
    void TearDown() override {
        if (dlg) dlg->DestroyWindow();
        host->CloseWindow();
        host->Connect(nullptr, nullptr);
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(timers->FireNext()) << "no timer running";
    }
    // The connecting tick, the twelve steps that read the cleaner out, then one whole poll
    // cycle, after which the buttons follow the link and the record count.
    void ConnectAndReadOut() {
        Ticks(1);
        ASSERT_TRUE(dlg->IsLinkOpen());
        Ticks(12 + 13);
    }

    // Answers the next modal message box with `button` and keeps what it showed.
    void AnswerNextBox(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no message box open";
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            box->button(button)->click();
        });
    }

    QWidget* Widget(int id) const { return host->Widget(id); }
    // What the front-panel display shows: its text in a picture of it.
    QString DisplayShows() const {
        auto* display = qobject_cast<QTextEdit*>(Widget(ids::kDisplay));
        display->viewport()->grab();
        return display->toPlainText();
    }
    int ClientHeight() const { return host->Window().height(); }
    int DluY(int dlu) const { return qthost::DluToPixelsY(dlu, host->Form().Units()); }

    testhost::VirtualClock clock;
    sim::Cleaner cleaner;
    testhost::SimSerialPorts serialPorts{clock, cleaner};
    testhost::SimHidBus hidBus{clock, cleaner};
    testhost::MemoryFileSystem files;
    platform::Windows1252Codec codec;
    VirtualTimers* timers = nullptr;
    std::unique_ptr<qthost::QtWindowHost> host;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<CQuiveltaUSBDlg> dlg;
    std::vector<SeenBox> seen;
};
