// The window with the real Linux backends against quivelta-sim running as its own process, on
// one link: the simulator started with its devices in the environment, the window in the service
// layout, modal boxes answered, and everything taken down after the test. The end to end
// fixtures derive from it and add their own options and checks.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtWindowHost.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "window/QuiveltaUSBDlg.h"

enum class Link { kSerial, kUsb };

// The serial number the simulated cleaner reports.
inline constexpr const char* kEsn = "QV20077";

// A file's whole contents; empty when it cannot be read.
std::string Contents(const std::string& path);

class LinkedWindowTest : public ::testing::Test {
  protected:
    // `waitMs` bounds every WaitFor.
    LinkedWindowTest(Link link, int waitMs) : m_link(link), m_waitMs(waitMs) {}

    void TearDown() override;

    bool Serial() const { return m_link == Link::kSerial; }
    std::string LinkName() const { return Serial() ? "serial" : "usb"; }

    // The simulator's options for the link under test, followed by `extra`.
    std::vector<std::string> SimArguments(const std::vector<std::string>& extra) const;
    // Starts the simulator with those options, kept in `simArguments` for a restart, and puts
    // where its devices are into the environment; false when it did not come up.
    bool StartSimulator(const std::vector<std::string>& extra);
    // The window in the service layout, on the link under test, with modal boxes answered.
    void StartWindow();
    // Whether a message box's text goes into `boxes`; every box is answered either way.
    virtual bool RecordsBox(const QString& /*text*/) const { return true; }

    // The display's text as the program sets it (the widget takes it once a frame).
    QString DisplayText() const;
    // Runs `act` at the first pass of the event loop (a download's pump points among them) at
    // which the display's text starts with `text`; false when that never came while `during`
    // ran.
    bool OnDisplay(const QString& text, const std::function<void()>& act,
                   const std::function<void()>& during);
    QString Text(int id) const { return QString::fromStdWString(host->GetText(id)); }
    bool WaitFor(const std::function<bool()>& condition);
    std::string Trace() const { return Contents(dir / "trace.txt"); }

    TempDir dir;
    SimProcess sim;
    std::vector<std::string> simArguments;
    posix::PosixClock clock;
    posix::PosixSerialPorts serialPorts;
    std::unique_ptr<posix::PosixHidBus> hidBus;
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    std::unique_ptr<qthost::QtWindowHost> host;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<CQuiveltaUSBDlg> dlg;
    QTimer answerer;
    std::string savePath;
    std::vector<QString> boxes;

  private:
    // Answers whatever modal box is open: Yes or OK to questions, `savePath` to the save dialog.
    void AnswerModal();

    Link m_link;
    int m_waitMs;
};
