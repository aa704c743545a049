// One controller window on the console host, driven as the window drives itself: its poll tick
// connects and runs the start-up sequence and the poll cycle, and a command "clicks" the
// window's buttons between ticks. Where the window would wait and try again, the session gives
// up with a Failure that names the step and the window's status text: when a connection cannot
// be made, when a read stays unanswered until the window would reconnect (more than 10 invalid
// replies in a row), or when the link is lost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Console.h"
#include "ConsoleHost.h"
#include "Failure.h"
#include "TraceStamps.h"
#include "platform/Platform.h"
#include "window/QuiveltaUSBDlg.h"

namespace cli {

// The steps of the start-up sequence, named by what their read-out form reads.
using ReadStep = schedule::StartupStep;

class Session {
  public:
    // How many connection attempts (poll ticks without a link) are made before giving up.
    static constexpr int kConnectAttempts = 3;

    Session(platform::Platform& platform, ConsoleHost& host, IConsole& console, bool verbose);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Creates the window (service layout) on `port`, connects and runs the start-up sequence
    // in read-out form. On "USB", `usbChoice` names the cleaner (a device path or an
    // ESN); empty for the first free one.
    void Open(const std::wstring& port, const std::wstring& usbChoice = L"");
    // Makes sure the given read steps got a valid reply, asking again for those that did not.
    void RequireReads(std::initializer_list<ReadStep> steps);
    void RequireAllSettings();
    // The value of an N-byte numeric reply to `word` as the cleaner sent it, asked again until
    // a reply is valid; `step` names it in a failure.
    std::uint32_t ReadNumber(std::uint16_t word, std::uint16_t n, const std::string& step);
    // The nine settings count as not read: the next RequireAllSettings reads them again.
    void ForgetSettingReads();

    // Fires one poll tick; fails first when the link is gone or the window would reconnect.
    // `step` names what the tick serves in a failure message. Returns the start-up step or the
    // poll-cycle slot that ran.
    schedule::TickStep Tick(const std::string& step);
    // The link is open and the last reply was valid.
    bool LastReplyValid() const;
    // Ticks until the poll cycle has read the record count.
    void RunUntilRecordCount(const std::string& step);
    // Fails like Tick when the link is gone or the last reply of `step` was not valid.
    void CheckReply(const std::string& step);
    void CheckLink(const std::string& step);
    // Ctrl-C ends the command, unless it is deferred.
    void CheckInterrupt();

    // The window's write-back: "Save all settings to flash" and the start-up sequence's ticks
    // that follow in write-back form.
    // The form must hold the values to write; interruptions are held until it is out. A lost
    // link is reported with the settings that went out.
    void WriteBack();

    CQuiveltaUSBDlg& Dlg() { return *m_dlg; }
    const CQuiveltaUSBDlg* Window() const { return m_dlg.get(); }
    ConsoleHost& Host() { return m_host; }
    IConsole& Console() { return m_console; }
    const platform::Platform& Platform() const { return m_platform; }
    std::wstring Text(int id) const { return m_host.GetText(id); }
    // The front-panel display's text on one line: the window's last status text.
    std::string StatusText() const;

  private:
    void RequireRead(ReadStep step);
    // The link was lost (or is about to be dropped) after write-back step `step` (0: none
    // ran): what went out and what the cleaner holds.
    [[noreturn]] void FailWriteBack(std::uint32_t step) const;
    [[noreturn]] void FailLink(const std::string& step) const;

    platform::Platform& m_platform;
    ConsoleHost& m_host;
    IConsole& m_console;
    bool m_bVerbose;
    TraceStamps m_traceStamps;
    std::unique_ptr<CQuiveltaUSBDlg> m_dlg;
    // Whether each start-up step's read got a valid reply.
    std::map<ReadStep, bool> m_readOk;
};

}  // namespace cli
