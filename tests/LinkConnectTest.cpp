// Opening a link: link selection, the COM port with its settings, the cleaner's HID interface
// with its search and report lengths, and the drain after a USB connection.
#include <functional>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace {

using sim::Link;

// The whole trace of a successful serial attempt, a line before and after each step. Tests compare
// it for equality with both m_strLog and the log box, so a reworded, added or reordered trace line
// in the serial path fails them.
const std::wstring kSerialLog =
    L"Attempting to create handle to com port\r\n"
    L"Successfully created handle to com port\r\nGetting com state\r\n"
    L"Get com state succeeded\r\nSetting com state\r\n"
    L"Set com state succeeded\r\nGetting com timeouts\r\n"
    L"Get com timeouts succeeded\r\nSetting com timeouts\r\n"
    L"Set com timeouts succeeded\r\nCom port successfully connected\r\n";

// The USB trace as far as the request for the capabilities, where the outcomes part. Each test
// appends its own ending, and the preparsed-data case cuts it at "Successfully", which leaves
// "Getting preparsed data" as the last line.
const std::wstring kUsbLogToCaps =
    L"Attempting to create HID interface\r\n"
    L"Interface object created\r\nGetting HidGuid\r\n"
    L"USB device opened, getting file handle\r\n"
    L"File handle OK\r\nGetting preparsed data\r\n"
    L"Successfully got preparsed data\r\nGetting capabilities\r\n";

// Runs single connection attempts by calling ConnectLink directly, so no timer tick or list
// selection comes in between. Call Attempt first: Shown and Took report only what happened since
// the latest one.
class Connect : public LinkTest {
  protected:
    void SetUp() override { Start(); }
    // One attempt on the chosen link, starting from a log box with old trace in it.
    void Attempt(const std::wstring& port) {
        // The port text is set in the member, not through the combo box, so texts the list never
        // offers, such as "usb", can be tried too.
        dlg->m_strPort = port;
        // Old text in the box makes the later equality checks prove that the attempt replaces the
        // trace and does not append to it.
        host.SetText(ids::kLogBox, L"old trace\r\n");
        // Both histories start empty, so the exact lists the tests expect hold this attempt's
        // texts alone. textHistory records texts set on the control, drawnTexts those painted; the
        // two can differ within one attempt.
        host.Control(ids::kDisplay).textHistory.clear();
        host.Control(ids::kDisplay).drawnTexts.clear();
        started = clock.Now();
        dlg->ConnectLink();
    }
    const std::vector<std::wstring>& Shown() { return host.Control(ids::kDisplay).textHistory; }
    // Simulated milliseconds since Attempt began. Tests compare them exactly, so a changed pause
    // or I/O timeout in the connection code shows up here.
    std::uint64_t Took() const { return clock.Now() - started; }
    // Nothing of a link is left after a failed attempt.
    void ExpectClosed() {
        EXPECT_FALSE(dlg->IsLinkOpen());
        EXPECT_EQ(dlg->m_pUsbIF, nullptr);
        EXPECT_EQ(dlg->m_pInBuf, nullptr);
        EXPECT_EQ(dlg->m_pOutBuf, nullptr);
        // One sum covers both kinds of link, so the same check serves after a failed serial or USB
        // attempt. The interface sets and the preparsed data are counted apart, because they are
        // released by separate calls.
        EXPECT_EQ(serialPorts.openHandles + hidBus.openHandles, 0);
        EXPECT_EQ(hidBus.openSets, 0);
        EXPECT_EQ(hidBus.preparsedHeld, 0);
    }
    std::uint64_t started = 0;
};

// Checks the complete result of a good serial attempt: trace, display texts, buffer sizes, and
// every line setting and timeout written to the port.
TEST_F(Connect, SerialPortIsOpenedAndSetUpForTheCleaner) {
    // The port starts with flow control and parity switched on. The checks below for false and 0
    // then prove that the attempt overwrites what it read from the port; with cleared defaults
    // they would pass even if it left these fields alone.
    serialPorts.initialLineSettings.fOutxCtsFlow = true;
    serialPorts.initialLineSettings.fOutX = true;
    serialPorts.initialLineSettings.Parity = 2;
    Attempt(L"COM1");
    ASSERT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(serialPorts.openRequests.back(), L"\\\\.\\COM1");
    EXPECT_EQ(dlg->m_strLog, kSerialLog);
    EXPECT_EQ(Text(ids::kLogBox), kSerialLog);
    // The attempt first runs through the closing texts, "Closing ..." and then an empty one,
    // before it announces the new link.
    EXPECT_EQ(Shown(),
              (std::vector<std::wstring>{L"Closing ...", L"", L"Trying to\r\nconnect RS232"}));
    EXPECT_EQ(dlg->m_pUsbIF, nullptr);
    // A serial port reports no lengths of its own, so both are the fixed 65. On USB they come from
    // the capabilities instead.
    EXPECT_EQ(dlg->m_nInReportLen, 65u);
    EXPECT_EQ(dlg->m_nOutReportLen, 65u);
    // A tenth of the 500 ms that a USB link gets.
    EXPECT_EQ(dlg->m_nIoTimeoutMs, 50u);
    EXPECT_NE(dlg->m_pInBuf, nullptr);
    EXPECT_NE(dlg->m_pOutBuf, nullptr);
    // The serial path has neither the 400 ms pause nor the drain of the USB path, so no simulated
    // time passes.
    EXPECT_EQ(Took(), 0u);

    // Stops the test if no settings were written, since the next line dereferences the optional.
    ASSERT_TRUE(serialPorts.writtenLineSettings);
    const platform::SerialLineSettings& d = *serialPorts.writtenLineSettings;
    // 115200 baud, 8 data bits, no parity, and StopBits 0, which in the Win32 encoding means one
    // stop bit.
    EXPECT_EQ(d.BaudRate, 115200u);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, 0);
    EXPECT_EQ(d.StopBits, 0);
    EXPECT_TRUE(d.fBinary);
    EXPECT_FALSE(d.fParity);
    EXPECT_FALSE(d.fOutxCtsFlow);
    EXPECT_FALSE(d.fOutxDsrFlow);
    EXPECT_EQ(d.fDtrControl, 1);
    EXPECT_FALSE(d.fDsrSensitivity);
    EXPECT_TRUE(d.fTXContinueOnXoff);
    EXPECT_FALSE(d.fOutX);
    EXPECT_FALSE(d.fInX);
    EXPECT_FALSE(d.fErrorChar);
    EXPECT_FALSE(d.fNull);
    EXPECT_EQ(d.fRtsControl, 1);
    EXPECT_FALSE(d.fAbortOnError);
    EXPECT_EQ(d.XonLim, 2048);
    EXPECT_EQ(d.XoffLim, 512);

    ASSERT_TRUE(serialPorts.writtenTimeouts);
    const platform::SerialTimeouts& t = *serialPorts.writtenTimeouts;
    EXPECT_EQ(t.ReadIntervalTimeout, 0u);
    // By the Win32 rule of multiplier times bytes plus constant, a 65-byte read may take 3 * 65 +
    // 152 = 347 ms and a 65-byte write 10 * 65 + 10 = 660 ms. The interval timeout of 0 means gaps
    // between bytes are not timed.
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 3u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 152u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 10u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

TEST_F(Connect, TwoDigitComPortsUseTheSameDeviceName) {
    serialPorts.ports.insert(L"COM12");
    serialPorts.cleanerPort = L"COM12";
    Attempt(L"COM12");
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(serialPorts.openRequests.back(), L"\\\\.\\COM12");
}

// Breaks one step at a time and checks that the trace stops at that step, the display names the
// right kind of failure and nothing stays open.
TEST_F(Connect, EachFailingStepOfTheSerialAttempt) {
    struct Case {
        const char* name;
        std::function<void(testhost::SimSerialPorts&)> fail;
        std::wstring log;
        std::wstring display;
    };
    const std::wstring opened =
        L"Attempting to create handle to com port\r\n"
        L"Successfully created handle to com port\r\nGetting com state\r\n";
    // The cases follow the order of the steps, so each expected trace is longer than that of the
    // step before. A failed open shows "Port unavailable", failed settings or a failed read of the
    // timeouts "Port not configured"; a port still connecting and a failed write of the timeouts
    // leave the "Trying to" text standing.
    const std::vector<Case> cases = {
        {"port missing", [](auto& p) { p.ports.erase(L"COM1"); },
         L"Attempting to create handle to com port\r\n", L"Port unavailable"},
        {"port held by another program", [](auto& p) { p.busyPorts.insert(L"COM1"); },
         L"Attempting to create handle to com port\r\n", L"Port unavailable"},
        {"port held by a program the platform names",
         [](auto& p) {
             p.busyPorts.insert(L"COM1");
             p.holder = L"ser2net (process 7)";
         },
         L"Attempting to create handle to com port\r\nCOM1 is in use by ser2net (process 7)\r\n",
         L"Port unavailable"},
        {"a device server's port still connecting", [](auto& p) { p.connectingOpens = 1; },
         L"Attempting to create handle to com port\r\nConnecting to the device server\r\n",
         L"Trying to\r\nconnect RS232"},
        {"read settings", [](auto& p) { p.failGetLineSettings = true; },
         opened + L"Get com state failed\r\n", L"Port not configured"},
        {"write settings", [](auto& p) { p.failSetLineSettings = true; },
         opened + L"Get com state succeeded\r\nSetting com state\r\nSet com state failed\r\n",
         L"Port not configured"},
        {"read timeouts", [](auto& p) { p.failGetTimeouts = true; },
         opened + L"Get com state succeeded\r\nSetting com state\r\n"
                  L"Set com state succeeded\r\nGetting com timeouts\r\nGet com timeouts failed\r\n",
         L"Port not configured"},
        {"write timeouts", [](auto& p) { p.failSetTimeouts = true; },
         opened +
             L"Get com state succeeded\r\nSetting com state\r\n"
             L"Set com state succeeded\r\nGetting com timeouts\r\n"
             L"Get com timeouts succeeded\r\nSetting com timeouts\r\nSet com timeouts failed\r\n",
         L"Trying to\r\nconnect RS232"},
    };
    for (const Case& c : cases) {
        // Built only as a source of the default port set, because the first case erases COM1 from
        // the shared one.
        testhost::SimSerialPorts fresh{clock, cleaner};
        serialPorts.ports = fresh.ports;
        serialPorts.busyPorts.clear();
        serialPorts.holder.clear();
        // Each case must fail for its own reason only, so the previous switches are cleared before
        // c.fail sets the next. connectingOpens needs no reset: its case sets it to 1 and the
        // single attempt uses that up.
        serialPorts.failGetLineSettings = serialPorts.failSetLineSettings = false;
        serialPorts.failGetTimeouts = serialPorts.failSetTimeouts = false;
        c.fail(serialPorts);
        Attempt(L"COM1");
        ExpectClosed();
        EXPECT_EQ(dlg->m_strLog, c.log) << c.name;
        EXPECT_EQ(Text(ids::kLogBox), c.log) << c.name;
        EXPECT_EQ(Text(ids::kDisplay), c.display) << c.name;
        // No frame operation works afterwards.
        EXPECT_FALSE(dlg->Query(Word(sim::Code::kGetHsLimit), 2, nullptr)) << c.name;
        // A query refused for want of a link must not count as a timeout.
        EXPECT_EQ(dlg->m_nTimeouts, 0) << c.name;
    }
}

// A device server's port connects in the background: the attempts that find it connecting leave
// the display at "Trying to connect", and a later one opens it.
TEST_F(Connect, ADeviceServersPortOpensOnALaterTick) {
    // Counts the opens that still find the port connecting: attempts one and two use it up, and
    // the third opens.
    serialPorts.connectingOpens = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Attempt(L"COM1");
        ExpectClosed();
        EXPECT_EQ(Text(ids::kDisplay), L"Trying to\r\nconnect RS232");
    }
    Attempt(L"COM1");
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_strLog, kSerialLog);
}

TEST_F(Connect, UsbIsChosenOnlyByTheExactText) {
    struct Case {
        std::wstring port;
        bool usb;
    };
    for (const Case& c : std::vector<Case>{{L"USB", true}, {L"usb", false}, {L"COM3", false}}) {
        // The request lists grow over all attempts, so the sizes are noted first and only the
        // growth is compared. Whether the open succeeds does not matter here.
        const std::size_t serialRequests = serialPorts.openRequests.size();
        const std::size_t hidRequests = hidBus.openRequests.size();
        Attempt(c.port);
        EXPECT_EQ(hidBus.openRequests.size() > hidRequests, c.usb) << c.port;
        EXPECT_EQ(serialPorts.openRequests.size() > serialRequests, !c.usb) << c.port;
        if (!c.usb) {
            EXPECT_EQ(serialPorts.openRequests.back(), L"\\\\.\\" + c.port);
        }
    }
}

TEST_F(Connect, UsbLinkWithAQuietCleaner) {
    // Two different lengths, neither of them 65, show that the link takes each from the
    // capabilities and does not swap them or keep a default.
    cleaner.usbInReportLength = 33;
    cleaner.usbOutReportLength = 9;
    Attempt(L"USB");
    ASSERT_TRUE(dlg->IsLinkOpen());
    const std::wstring log = kUsbLogToCaps +
                             L"Freed preparsed data\r\nCapabilities retrieved\r\n"
                             L" InputReportLength 33 OutputReportLength 9\r\n"
                             L"HID successfully connected\r\n";
    EXPECT_EQ(dlg->m_strLog, log);
    EXPECT_EQ(Text(ids::kLogBox), log);
    EXPECT_NE(dlg->m_pUsbIF, nullptr);
    EXPECT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), testhost::SimHidBus::CleanerPath());
    // The flag true marks the overlapped open used for I/O. The search opens interfaces without
    // it, so this is the open that follows the search.
    EXPECT_EQ(hidBus.openRequests.back(), std::make_pair(testhost::SimHidBus::CleanerPath(), true));
    EXPECT_EQ(dlg->m_nInReportLen, 33u);
    EXPECT_EQ(dlg->m_nOutReportLen, 9u);
    EXPECT_EQ(dlg->m_nIoTimeoutMs, 500u);
    EXPECT_EQ(hidBus.preparsedHeld, 0);
    // One handle is left, the link's own; the one the search used to look at the interface is
    // closed again.
    EXPECT_EQ(hidBus.openHandles, 1);
    EXPECT_EQ(hidBus.openSets, 0);
    // The text is drawn before the pause; the quiet cleaner ends the drain after one wait,
    // which counts as an invalid reply.
    EXPECT_EQ(host.Control(ids::kDisplay).drawnTexts,
              std::vector<std::wstring>{L"Trying to\r\nconnect USB"});
    // 400 ms of pause plus one read that runs into the full 500 ms I/O timeout. Had the drain gone
    // on after the first silent read, this would be a multiple of 500 more.
    EXPECT_EQ(Took(), 400u + 500u);
    EXPECT_EQ(dlg->m_nTimeouts, 1);
    EXPECT_EQ(Text(ids::kDisplay), L"Timeout ... 1");
    // The drain only reads; no command reaches the cleaner while the link is being opened.
    EXPECT_TRUE(cleaner.received.empty());
}

// Without the limit, a cleaner that keeps sending would hold ConnectLink in the drain for good.
TEST_F(Connect, DrainReadsAtMostOneHundredReportsOfATalkativeCleaner) {
    hidBus.unsolicitedPeriodMs = 10;
    // Monitoring makes the drain write trace lines, which the log box check at the end needs in
    // order to mean anything.
    dlg->m_bMonitor = 1;
    Attempt(L"USB");
    ASSERT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_nTimeouts, 0);
    // A report arrives every 10 ms, well within the timeout, so 100 reads take 1000 ms and the
    // attempt 1400 ms in all, without a timeout being counted.
    EXPECT_EQ(Took(), 400u + 100 * 10u);
    // Each round discards, then the query discards again before its read.
    EXPECT_EQ(hidBus.flushes, 200);
    // The drain's trace lines are replaced by the connection log.
    EXPECT_EQ(Text(ids::kLogBox), dlg->m_strLog);
}

// The USB counterpart of the serial test, with one difference: failing to free the preparsed data
// is only logged, and the link still opens.
TEST_F(Connect, EachFailingStepOfTheUsbAttempt) {
    struct Case {
        const char* name;
        std::function<void(testhost::SimHidBus&, sim::Cleaner&)> fail;
        std::wstring logEnd;
        bool open;
    };
    const std::wstring found =
        L"Attempting to create HID interface\r\n"
        L"Interface object created\r\nGetting HidGuid\r\n";
    // Report lengths that cannot carry a command or any data are treated like a failed
    // capabilities call, with the same trace line. The cases with lengths 2, 1 and 0 keep the link
    // from working with such buffers.
    const std::vector<Case> cases = {
        {"no cleaner", [](auto& bus, auto&) { bus.interfaces.pop_back(); },
         found + L"Failed to open USB device\r\n", false},
        {"no interface set", [](auto& bus, auto&) { bus.openSetFails = true; },
         found + L"Failed to open USB device\r\n", false},
        {"open for overlapped I/O",
         [](auto& bus, auto&) { bus.interfaces.back().overlappedOpenFails = true; },
         found + L"USB device opened, getting file handle\r\nUnable to get file handle\r\n", false},
        {"preparsed data", [](auto& bus, auto&) { bus.failPreparsedData = true; },
         kUsbLogToCaps.substr(0, kUsbLogToCaps.find(L"Successfully")) +
             L"Failed to get preparsed data\r\n",
         false},
        {"capabilities", [](auto& bus, auto&) { bus.failCaps = true; },
         kUsbLogToCaps + L"Failed to get capabilities\r\n", false},
        {"output report too short for a command", [](auto&, auto& c) { c.usbOutReportLength = 2; },
         kUsbLogToCaps + L"Failed to get capabilities\r\n", false},
        {"input report without data", [](auto&, auto& c) { c.usbInReportLength = 1; },
         kUsbLogToCaps + L"Failed to get capabilities\r\n", false},
        {"empty reports", [](auto&, auto& c) { c.usbInReportLength = c.usbOutReportLength = 0; },
         kUsbLogToCaps + L"Failed to get capabilities\r\n", false},
        {"freeing the preparsed data", [](auto& bus, auto&) { bus.failFreePreparsedData = true; },
         kUsbLogToCaps +
             L"Unable to free preparsed data\r\nCapabilities retrieved\r\n"
             L" InputReportLength 65 OutputReportLength 65\r\nHID successfully connected\r\n",
         true},
    };
    for (const Case& c : cases) {
        // Supplies the default interface list, since cases remove the last interface or alter it
        // in place.
        testhost::SimHidBus fresh{clock, cleaner};
        hidBus.interfaces = fresh.interfaces;
        hidBus.openSetFails = hidBus.failPreparsedData = hidBus.failCaps = false;
        hidBus.failFreePreparsedData = false;
        cleaner.usbInReportLength = cleaner.usbOutReportLength = 65;
        c.fail(hidBus, cleaner);
        Attempt(L"USB");
        EXPECT_EQ(dlg->m_strLog, c.logEnd) << c.name;
        EXPECT_EQ(Text(ids::kLogBox), c.logEnd) << c.name;
        if (c.open) {
            EXPECT_TRUE(dlg->IsLinkOpen()) << c.name;
            // The checks below are for failed attempts only.
            continue;
        }
        ExpectClosed();
        // Only a failed search shows the not-found text, and it takes 400 ms longer: 800 in all,
        // against 400 when a later step fails and the "Trying to" text stays.
        const bool notFound = c.logEnd.ends_with(L"Failed to open USB device\r\n");
        const std::vector<std::wstring> drawn =
            notFound ? std::vector<std::wstring>{L"Trying to\r\nconnect USB",
                                                 L"No ultrasonic\r\ncleaner found"}
                     : std::vector<std::wstring>{L"Trying to\r\nconnect USB"};
        EXPECT_EQ(host.Control(ids::kDisplay).drawnTexts, drawn) << c.name;
        EXPECT_EQ(Text(ids::kDisplay), drawn.back()) << c.name;
        EXPECT_EQ(Took(), notFound ? 800u : 400u) << c.name;
    }
}

TEST_F(Connect, AccessHintFollowsTheFailedSearchAsALine) {
    hidBus.interfaces.pop_back();
    const std::wstring line = L"Cleaner present but not accessible: install the udev rule\r\n";
    // The hint comes once with its line end and once without, the last two characters cut off.
    // Both must give the same log, so the line end is added only where it is missing.
    for (const std::wstring& hint : {line, line.substr(0, line.size() - 2)}) {
        hidBus.accessHint = hint;
        Attempt(L"USB");
        EXPECT_TRUE(dlg->m_strLog.ends_with(L"Failed to open USB device\r\n" + line))
            << dlg->m_strLog;
    }
}

// A cleaner held by another program is passed over; with none free the window finds none and
// says which is in use. A second window on the bus gets the cleaner the first left.
TEST_F(Connect, CleanerHeldByAnotherProgramIsSkippedAndNamed) {
    using testhost::SimHidBus;
    testhost::SimHidInterface held = SimHidBus::CleanerInterface(1);
    held.heldElsewhere = true;
    hidBus.interfaces = {SimHidBus::OtherInterface(0), held};
    Attempt(L"USB");
    ExpectClosed();
    EXPECT_TRUE(dlg->m_strLog.ends_with(L"Failed to open USB device\r\n" +
                                        SimHidBus::CleanerPath(1) +
                                        L" is in use by another program\r\n"))
        << dlg->m_strLog;
    EXPECT_EQ(Shown().back(), L"No ultrasonic\r\ncleaner found");
    // The held cleaner must be recognised during the search, with no attempt to open it for I/O.
    for (const auto& [path, overlapped] : hidBus.openRequests) EXPECT_FALSE(overlapped);

    // The first window holds cleaner 1: this one gets cleaner 2, and cleaner 1 stays held.
    hidBus.interfaces = {SimHidBus::CleanerInterface(1), SimHidBus::CleanerInterface(2)};
    // Stands in for the other window. The pointer has to live to the end of the test, as the hold
    // lasts only while the device object exists.
    const std::unique_ptr<platform::IHidDevice> first =
        hidBus.Open(SimHidBus::CleanerPath(1), true);
    ASSERT_NE(first, nullptr);
    Attempt(L"USB");
    ASSERT_TRUE(dlg->IsLinkOpen()) << dlg->m_strLog;
    EXPECT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), SimHidBus::CleanerPath(2));
    // Another overlapped open of either path is refused, which shows that both cleaners are held
    // at the same time.
    EXPECT_EQ(hidBus.Open(SimHidBus::CleanerPath(1), true), nullptr);
    EXPECT_EQ(hidBus.Open(SimHidBus::CleanerPath(2), true), nullptr);
}

// A chosen cleaner: by device path no other is opened; by ESN each free cleaner is asked in
// turn and the others are closed again, within the one attempt.
TEST_F(Connect, ChosenCleanerByPathOrEsn) {
    using testhost::SimHidBus;
    hidBus.interfaces = {SimHidBus::OtherInterface(0), SimHidBus::CleanerInterface(1),
                         SimHidBus::CleanerInterface(2)};
    const std::wstring esn = L"QV10042";  // the simulated cleaner's, behind both interfaces
    struct Case {
        std::wstring choice;
        std::wstring opened;  // empty: none
    };
    // Both interfaces lead to the same simulated cleaner and so answer with the same ESN. That is
    // why the ESN choice stops at path 1 without opening path 2, while QV99999 has to ask both and
    // then gives up.
    for (const Case& c : std::vector<Case>{{SimHidBus::CleanerPath(2), SimHidBus::CleanerPath(2)},
                                           {esn, SimHidBus::CleanerPath(1)},
                                           {L"QV99999", L""},
                                           {L"\\\\?\\hid#none", L""}}) {
        dlg->m_strUsbChoice = c.choice;
        hidBus.openRequests.clear();
        Attempt(L"USB");
        std::vector<std::wstring> opened;
        // Search opens are left out; only overlapped ones count as opening a cleaner.
        for (const auto& [path, overlapped] : hidBus.openRequests)
            if (overlapped) opened.push_back(path);
        if (c.opened.empty()) {
            ExpectClosed();
            EXPECT_EQ(Shown().back(), L"No ultrasonic\r\ncleaner found");
        } else {
            ASSERT_TRUE(dlg->IsLinkOpen()) << dlg->m_strLog;
            EXPECT_EQ(std::wstring(dlg->m_pUsbIF->m_szDevicePath), c.opened);
            // With a choice set, the trace ends by naming the device taken; without one it ends at
            // "HID successfully connected".
            EXPECT_TRUE(dlg->m_strLog.ends_with(L"Opened " + c.opened + L"\r\n")) << dlg->m_strLog;
            EXPECT_EQ(hidBus.openHandles, 1);
        }
        if (c.choice == L"QV99999") {
            // Both asked, both closed again, each named.
            EXPECT_EQ(opened, (std::vector<std::wstring>{SimHidBus::CleanerPath(1),
                                                         SimHidBus::CleanerPath(2)}));
            for (int n : {1, 2}) {
                EXPECT_NE(dlg->m_strLog.find(SimHidBus::CleanerPath(n) +
                                             L" is not the cleaner with ESN QV99999\r\n"),
                          std::wstring::npos)
                    << dlg->m_strLog;
            }
        } else if (!c.opened.empty()) {
            EXPECT_EQ(opened, std::vector<std::wstring>{c.opened});
        }
        // Releases the link so that the next case starts with no handle held by this window.
        dlg->CloseLink();
    }
}

// The search alone, on a bus of interfaces.
class FindDevice : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse. The bus refers to the clock and
    // the cleaner, and usb to the bus, so the order must stay.
    testhost::VirtualClock clock;
    sim::Cleaner cleaner;
    testhost::SimHidBus bus{clock, cleaner};
    CUsbIF usb{bus};
    // No ConnectLink runs here to fetch the HID GUID, so the fixture sets it before any search.
    void SetUp() override { usb.m_guidHid = bus.GetHidGuid(); }
    // The vendor and product IDs of the cleaner; an interface has to match both.
    bool Find() { return usb.FindDevice(0x0B6A, 0xA348); }
    static std::vector<testhost::SimHidInterface> Others(int n) {
        std::vector<testhost::SimHidInterface> list;
        for (int i = 0; i < n; ++i) list.push_back(testhost::SimHidBus::OtherInterface(i));
        return list;
    }
};

TEST_F(FindDevice, FirstMatchingInterfaceThatCanBeReadWins) {
    using testhost::SimHidBus;
    using testhost::SimHidInterface;
    // Takes the interface by value, so each case changes its own copy.
    auto with = [](SimHidInterface hid, auto change) {
        change(hid);
        return hid;
    };
    // 26 characters of prefix and 240 of filler make 266. It must be at least kPathChars long, or
    // the two cuts below would come out equal. A cut of kPathChars leaves no room for the
    // terminating null; one character less just fits.
    const std::wstring longPath = L"\\\\?\\hid#vid_0b6a&pid_a348#" + std::wstring(240, L'x');
    struct Case {
        const char* name;
        std::vector<SimHidInterface> interfaces;
        std::wstring path;  // empty: none found
    };
    const std::vector<Case> cases = {
        {"two cleaners",
         {SimHidBus::CleanerInterface(1), SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(1)},
        {"same vendor, other product",
         {SimHidBus::OtherInterface(1, 0x0B6A, 0xA349), SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"one that cannot be opened",
         {with(SimHidBus::CleanerInterface(1), [](auto& h) { h.openFails = true; }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"one whose attributes fail",
         {with(SimHidBus::CleanerInterface(1), [](auto& h) { h.attributesFail = true; }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"one whose detail fails",
         {with(SimHidBus::CleanerInterface(1), [](auto& h) { h.detailFails = true; }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"an enumeration error",
         {with(SimHidBus::OtherInterface(1), [](auto& h) { h.enumFails = true; }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"a path one character too long for the path field",
         {with(SimHidBus::CleanerInterface(1),
               [&](auto& h) { h.path = longPath.substr(0, CUsbIF::kPathChars); }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"a path that just fits",
         {with(SimHidBus::CleanerInterface(1),
               [&](auto& h) { h.path = longPath.substr(0, CUsbIF::kPathChars - 1); })},
         longPath.substr(0, CUsbIF::kPathChars - 1)},
        {"one held by another program",
         {with(SimHidBus::CleanerInterface(1), [](auto& h) { h.heldElsewhere = true; }),
          SimHidBus::CleanerInterface(2)},
         SimHidBus::CleanerPath(2)},
        {"none", Others(3), L""},
    };
    for (const Case& c : cases) {
        bus.interfaces = c.interfaces;
        // usb is shared by all cases, so a path left from an earlier one must not pass for this
        // one's result.
        std::fill(std::begin(usb.m_szDevicePath), std::end(usb.m_szDevicePath), L'\0');
        EXPECT_EQ(Find(), !c.path.empty()) << c.name;
        EXPECT_EQ(std::wstring(usb.m_szDevicePath), c.path) << c.name;
        // The search hands back a path, not a handle, so everything it opened is closed again
        // whether or not it found a cleaner.
        EXPECT_EQ(bus.openHandles, 0) << c.name;
        EXPECT_EQ(bus.openSets, 0) << c.name;
        for (const auto& [path, overlapped] : bus.openRequests) EXPECT_FALSE(overlapped);
        // Only an interface held elsewhere is noted as taken, not one that fails to open for
        // another reason. As the case after the held one expects an empty list, each search must
        // also start the list afresh.
        EXPECT_EQ(usb.m_takenPaths.empty(), !c.interfaces.front().heldElsewhere) << c.name;
    }
}

// With 126 others the cleaner has index 126, the last one examined, and is found. With 127 it has
// index 127 and is missed, and the search still ends at index 126.
TEST_F(FindDevice, ExaminesAtMost127Interfaces) {
    for (const int before : {126, 127}) {
        bus.interfaces = Others(before);
        bus.interfaces.push_back(testhost::SimHidBus::CleanerInterface());
        // Cleared so that back() is the last index of this search.
        bus.enumeratedIndexes.clear();
        EXPECT_EQ(Find(), before < 127) << before;
        EXPECT_LE(bus.enumeratedIndexes.back(), 126u);
    }
}

}  // namespace
