// The controller dialog: one window that controls one cleaner. The class is declared here and
// its members are defined in the folder of their subsystem: window/ (initialisation, message
// map, poll tick, form, activity log, start-up sequence), link/ (frames, serial and USB links),
// commands/ (settings, service commands, display and keys) and cyclelog/ (log download).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cyclelog/DownloadOutcome.h"
#include "link/LinkChoices.h"
#include "link/UsbIF.h"
#include "platform/LiveChart.h"
#include "platform/Platform.h"
#include "window/ActivityRecord.h"
#include "window/Messages.h"
#include "window/Schedule.h"

// Ticks since the last reset; steps the start-up sequence and the poll cycle.
extern std::uint32_t g_nPollTick;

class CDataExchange;

// A control member: bound to its control by id at the first form exchange.
struct CDialogItem {
    int m_nId = 0;
    bool IsAttached() const { return m_nId != 0; }
};

// Whether a USB cleaner choice names a device path rather than an ESN.
bool IsUsbDevicePath(std::wstring_view choice);

class CQuiveltaUSBDlg {
  public:
    static constexpr unsigned kPollTimerId = 100;
    static constexpr unsigned kPollPeriodMs = 100;
    static constexpr unsigned kKeyPollPeriodMs = 300;
    static constexpr unsigned kAboutCommand = 0x0010;
    // The entries beside About: the live chart (service layout) and saving the activity record.
    static constexpr unsigned kLiveChartCommand = 0x0020;
    static constexpr unsigned kSaveRecordCommand = 0x0030;

    explicit CQuiveltaUSBDlg(platform::Platform& platform, std::wstring commandLineArguments = {});
    virtual ~CQuiveltaUSBDlg();
    CQuiveltaUSBDlg(const CQuiveltaUSBDlg&) = delete;
    CQuiveltaUSBDlg& operator=(const CQuiveltaUSBDlg&) = delete;

    // Window lifecycle (window/Dialog.cpp).
    virtual bool OnInitDialog();
    virtual bool DestroyWindow();
    void FitWindowToGroup(int groupId);
    // A request to end the dialog ("Close", Escape, the window manager). Refused while a log
    // download runs; the download's own pump would otherwise outlive the window.
    bool OnCancel();

    // Routes one window message through the message map (window/MessageMap.cpp).
    DispatchResult Dispatch(const Message& message);

    // The service-layout test: every fragment must occur in the arguments, case-sensitively.
    static bool IsServiceLayoutUnlocked(std::wstring_view arguments,
                                        const std::vector<std::wstring>& fragments);

    // Form (window/Form.cpp).
    virtual void DoDataExchange(CDataExchange& dx);
    bool UpdateData(bool bSaveAndValidate);
    void UpdateRecordCountBox();  // load of box 1034 alone
    void SavePortChoice();        // save of combo box 1062 alone
    void UpdateControls(bool linkOpen);

    // Activity log (window/ActivityLog.cpp).
    void AppendLog(const std::wstring& text);

    // Activity record (window/SaveActivityRecord.cpp): "Save activity record...", and the
    // record's first line, naming the program, its version, the system and the link.
    void OnSaveActivityRecord();
    std::wstring ActivityRecordTitle(std::wstring_view program = L"QuiveltaUSB") const;
    const CActivityRecord& ActivityRecord() const { return m_activityRecord; }
    void SetActivityRecordBudget(std::size_t bytes) { m_activityRecord.SetBudget(bytes); }

    // Link (link/).
    bool SendCommand(std::uint16_t word, const std::uint8_t* payload, std::uint16_t n);
    bool IssueCommand(std::uint16_t word);
    bool Query(std::uint16_t word, std::uint16_t n, void* destination);
    bool QueryText(std::uint16_t word, std::wstring& text);
    void CloseLink();
    void ConnectLink();
    void ConnectSerial();
    void ConnectUsb(std::uint16_t vendorId, std::uint16_t productId);
    // The search and the open of ConnectUsb, once; false when nothing was found (the attempt
    // is over), true when a device was found, whether or not it could be set up.
    bool OpenUsbDevice(std::uint16_t vendorId, std::uint16_t productId);

    // Setting transfers and status reads (commands/).
    void GetEsn();
    void GetModel();
    void GetEmptyFreq();
    void GetPowerCal();
    void GetTempCal();
    void GetRunTime();
    void GetHsLimit();
    void GetFirstDate();
    void GetUpperFreq();
    void PutEsn();
    void PutModel();
    void PutEmptyFreq();
    void PutPowerCal();
    void PutTempCal();
    void PutRunTime();
    void PutHsLimit();
    void PutFirstDate();
    void PutUpperFreq();
    void GetInterfaceVersion();
    void GetFirmware();
    void GetRecordCount();
    void ReadDisplayLength();
    void RefreshDisplay(std::uint16_t word);
    // The write-back's last step: the flash save, after which the write-back is over whether
    // or not the command was written.
    void EndWriteBack();

    // Cycle log (cyclelog/).
    void DownloadLog(platform::IOutputFile* file);
    bool PumpMessages();

    // Message handlers, in message-map order.
    bool OnSysCommand(unsigned nID);
    bool OnPaint();
    int OnQueryDragIcon();
    void OnTimer(unsigned nIDEvent);
    void OnBnClickedGetEsn();
    void OnBnClickedSetTime();
    void OnBnClickedGetHsLimit();
    void OnBnClickedGetEmptyFreq();
    void OnBnClickedSaveAll();
    void OnBnClickedReboot();
    void OnBnClickedEnterService();
    void OnBnClickedExitService();
    void OnBnClickedGetPowerCal();
    void OnBnClickedKeyLeft();
    void OnBnClickedKeyRight();
    void OnBnClickedKeyMinus();
    void OnBnClickedKeyPlus();
    void OnBnClickedSaveLog();
    void OnBnClickedGetTempCal();
    void OnBnClickedRun();
    void OnBnClickedStop();
    void OnBnClickedClearLog();
    bool OnCtlColor(int controlId);
    void OnBnClickedResetDefaults();
    void OnBnClickedGetModel();
    void OnBnClickedGetRunTime();
    void OnBnClickedGetFirstDate();
    void OnCbnSelchangePort();
    std::intptr_t OnDeltaposSpin(int iDelta);
    bool OnKeyDown(unsigned nChar);
    void OnBnClickedAbort();
    void OnBnClickedGetUpperFreq();
    void OnBnClickedViewLog();
    void OnBnClickedCollapse();
    void OnBnClickedMonitor();
    // The link choice's list is about to open: its cleaner entries are brought up to date.
    void OnCbnDropdownPort();
    // A device came or went (the platform's device monitor): the link choice's list is brought
    // up to date.
    void OnDeviceChange(bool arrival);

    // The link choice's entries (link/LinkChoiceList.cpp): the cleaners on USB listed again,
    // the ESN of each free one not known yet read in a short exchange of its own (not while
    // a log download runs), and the list rebuilt with the selection kept.
    void RefreshLinkChoices();
    const std::vector<LinkChoiceEntry>& LinkChoices() const { return m_linkChoices; }
    // The cleaners the last USB attempt passed over because another program held them.
    const std::vector<std::wstring>& UsbInUsePaths() const { return m_usbInUsePaths; }

    // The start-up sequence as the poll tick runs it (window/Schedule.cpp).
    struct StartupStepOps {
        schedule::StartupStep step;
        void (CQuiveltaUSBDlg::*readOut)();
        void (CQuiveltaUSBDlg::*writeBack)();
        // The form box of the setting the step reads or writes; 0 for the other steps.
        int settingBox;
    };
    static const std::array<StartupStepOps, schedule::kStartupSteps>& StartupSequence();
    static const StartupStepOps& StartupStepOf(schedule::StartupStep step);
    // What the next poll tick runs, when the link is still open then.
    schedule::TickStep NextTickStep() const;

    // The link's state, for those who watch the window.
    bool IsLinkOpen() const { return m_hDevice != nullptr; }
    // Replies in a row that did not come or were not valid; 0 after a valid one.
    std::int32_t FailedRepliesInRow() const { return m_nTimeouts; }
    // So many failed replies in a row that the next tick closes the link and reconnects.
    bool IsReconnectDue() const;
    // "Save all settings to flash" was accepted and its last step has not run yet.
    bool IsWritingBack() const { return m_bWriteBack; }
    bool IsDownloading() const { return m_bDownloading; }
    // How the last log download ended.
    cyclelog::DownloadOutcome LogDownloadOutcome() const { return m_downloadOutcome; }

    // Each live value the poll cycle reads, to whoever subscribes (the live chart).
    platform::LiveValueFeed& LiveValues() { return m_liveValues; }

    // Controller state, in declaration order.
    int m_hIcon;
    std::unique_ptr<CUsbIF> m_pUsbIF;
    std::uint32_t m_nInReportLen = 0;
    std::uint32_t m_nOutReportLen = 0;
    std::unique_ptr<platform::IDevice> m_hDevice;  // null: no link open
    std::wstring m_strLog;
    std::wstring m_strEsn;
    std::int32_t m_nHsLimit = 85;
    std::int32_t m_nEmptyFreq = 48000;
    std::int32_t m_nPowerCal = 100;
    std::int32_t m_nRecords = 0;
    std::wstring m_strLogFile = L"*.txt";
    std::int32_t m_nTempCal = 100;
    std::int32_t m_nInterfaceVersion = 0;
    std::wstring m_strFirmware;
    std::uint8_t m_nModel = 0;
    std::uint32_t m_nRunTime = 0;
    std::uint32_t m_nFirstDate = 0;
    bool m_bServiceLayout = false;
    std::wstring m_strPort = L"USB";
    std::uint32_t m_nBaudRate = 115200;
    bool m_bWriteBack = false;
    std::unique_ptr<std::uint8_t[]> m_pInBuf;
    std::unique_ptr<std::uint8_t[]> m_pOutBuf;
    std::uint32_t m_nIoTimeoutMs = 0;
    std::int32_t m_nDisplayLen = 34;
    std::uint8_t m_bAbort = 0;
    CDialogItem m_ctlDisplay;
    CDialogItem m_btnRight;
    CDialogItem m_btnLeft;
    CDialogItem m_btnMinus;
    CDialogItem m_btnPlus;
    std::int32_t m_nUpperFreq = 53000;
    std::int32_t m_bMonitor = 0;
    std::int32_t m_nTimeouts = 0;

    // Command-line fragments that unlock the service layout (the ServiceUnlockFragments
    // setting); read once, at initialisation.
    std::vector<std::wstring> m_serviceUnlockFragments;
    // The cleaners the last USB attempt passed over because another program held them.
    std::vector<std::wstring> m_usbInUsePaths;
    // The system the program runs on, as the record's first line names it; front ends that can
    // tell more (the distribution, the Windows version) replace it.
    std::wstring m_strSystemName;
    // Hands each live value the poll cycle reads to its subscribers.
    platform::LiveValueFeed m_liveValues;
    // Which cleaner "USB" opens: empty for the first free one, else a device path (told by its
    // slash or backslash) or an ESN. From QUIVELTA_USB, or quivelta's --port.
    std::wstring m_strUsbChoice;
    // The link choice's entries as last built, and the ESNs of the cleaners on USB by path as
    // last read (the window's own cleaner's by its start-up read).
    std::vector<LinkChoiceEntry> m_linkChoices;
    std::map<std::wstring, std::wstring> m_usbEsns;

  protected:
    platform::IWindowHost& Host() const { return m_platform.host; }
    // Replaces the whole text of the front-panel display.
    void SetDisplayText(const std::wstring& text);
    // Discards unread input on the open device, as before every command. After a reply that
    // did not come in time it first waits, reading and dropping, until the link has been quiet
    // for its round trip; a discard the device reports as failed reads and drops instead.
    void DiscardInput();
    // Reads one reply frame or report into the reply buffer, to be dropped: on USB waiting at
    // most `waitMs`, on the serial link within the port's own deadline. The count read.
    std::size_t ReadToDrop(std::uint32_t waitMs);
    // How long the link must stay silent after a reply that did not come in time: as long as
    // it waits for a reply (USB) or for a whole frame (serial), the round trip included.
    std::uint32_t QuietTimeMs() const;
    // Writes the command (none for the word 0) and traces it, without a discard before it.
    bool WriteCommand(std::uint16_t word);
    // One step of the start-up sequence or one slot of the poll cycle.
    void RunScheduledStep();
    void DisableLinkControls();
    // Every write to the activity log box goes through these: what the box gains is also kept
    // in the activity record.
    void SetLogBoxText(const std::wstring& text);
    void AppendLogBoxText(const std::wstring& text);
    // Records what replacing the box's text with `text` adds: the part beyond the box's current
    // text when it grows, nothing when it shrinks to a tail of it (a trim, emptying), else all.
    void RecordLogBoxText(const std::wstring& text);
    void DrainUsbInput();
    // The cleaner ConnectUsb looks for: the one the chosen entry names, else m_strUsbChoice.
    std::wstring UsbChoice() const;
    void PressKey(std::uint16_t word);
    void AfterKey(bool written);
    std::wstring AnsiToWide(const std::uint8_t* bytes, std::size_t length) const;

    platform::Platform& m_platform;
    std::wstring m_strArguments;
    // True while DownloadLog runs; closing the window is refused meanwhile.
    bool m_bDownloading = false;
    // How the last download ended.
    cyclelog::DownloadOutcome m_downloadOutcome = cyclelog::DownloadOutcome::kNotStarted;
    CActivityRecord m_activityRecord;
    // A command frame was written and no discard or read has come since: what arrives now is
    // its reply, which a discard could cut or drop on a cleaner that answers at once.
    bool m_bReplyAwaited = false;
    // A request got no valid reply in time: its reply may still come, and must not pass for
    // the answer to the next one. Cleared once the link has stayed quiet (DiscardInput).
    bool m_bReplyOverdue = false;
    // Tick count since which the link has been silent: the end of that request's read.
    std::uint32_t m_nQuietSinceMs = 0;
};
