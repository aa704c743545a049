// A simulated ultrasonic cleaner: the cleaner's side of the command protocol, with its settings,
// flash copy, clock, two-line display and keys, cycle log and live values, plus fault injection.
//
// Three levels of use:
// - Handle(): one command in, its reply data out (pure protocol, no faults, no log).
// - SerialWrite() / UsbWrite(): the bytes a host writes on either link in, the reply
//   transmissions out, with every received frame logged and injected faults applied.
// - The transports (test devices in virtual time, or the quivelta-sim program on a pseudo-terminal
//   and a virtual hidraw device) deliver those transmissions after their delay.
//
// Plain C++: no OS header, no time source. Delays are returned, never waited for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Command codes, the low byte of a command word; the high byte is the code's complement.
enum class Code : std::uint8_t {
    kGetInterfaceVersion = 0x01,
    kSetHsLimit = 0x02,
    kGetHsLimit = 0x03,
    kSetEmptyFreq = 0x04,
    kGetEmptyFreq = 0x05,
    kReboot = 0x06,
    kGetEsn = 0x07,
    kSetEsn = 0x08,
    kSetClock = 0x09,
    kGetLogChunk = 0x0A,
    kSaveToFlash = 0x0B,
    kEnterService = 0x0C,
    kExitService = 0x0D,
    kGetPowerCal = 0x0E,
    kSetPowerCal = 0x0F,
    kKeyPlus = 0x10,
    kKeyMinus = 0x11,
    kKeyRight = 0x12,
    kKeyLeft = 0x13,
    kGetTempCal = 0x14,
    kSetTempCal = 0x15,
    kGetPcbTemp = 0x16,
    kGetTankTemp = 0x17,
    kRun = 0x18,
    kStop = 0x19,
    kClearLog = 0x1A,
    kGetPreregVolts = 0x1B,
    kGetPhase = 0x1C,
    kGetCurrent = 0x1D,
    kGetFrequency = 0x1E,
    kGetRecordCount = 0x1F,
    kGetFirmware = 0x20,
    kResetDefaults = 0x21,
    kGetRunTime = 0x22,
    kSetRunTime = 0x23,
    kGetModel = 0x24,
    kSetModel = 0x25,
    kGetFirstDate = 0x26,
    kSetFirstDate = 0x27,
    kGetDisplay = 0x28,
    kGetDisplayLen = 0x29,
    kGetLogRecordLen = 0x2A,
    kKeyShiftLeft = 0x2B,
    kSetUpperFreq = 0x2C,
    kGetUpperFreq = 0x2D,
};

constexpr std::uint8_t ToByte(Code code) {
    return static_cast<std::uint8_t>(code);
}

enum class Link { kSerial, kUsb };

// The settings the set commands change, in wire units.
struct Settings {
    std::string esn = "QV10042";          // up to 8 bytes on the wire, sent with a zero byte
    std::uint16_t hsLimit = 85;           // plain number
    std::uint16_t emptyFreq = 4800;       // 10 Hz units
    std::uint16_t upperFreq = 5300;       // 10 Hz units
    std::uint16_t powerCal = 100;         // plain number
    std::uint16_t tempCal = 100;          // plain number
    std::uint8_t model = 3;               // model number
    std::uint32_t runTimeSeconds = 7260;  // seconds
    std::uint16_t firstDay = 9497;        // days since 1 January 2000 (2026-01-01)
    bool operator==(const Settings&) const = default;
};

// The six live measurement texts, as the cleaner sends them (8-bit text).
struct LiveValues {
    std::string pcbTemp =
        "31.5\xB0"
        "C";
    std::string tankTemp =
        "42.0\xB0"
        "C";
    std::string preregVolts = "48.2,52.7";
    std::string phase = "12.5";
    std::string current = "0.82,1.31";
    std::string frequency = "40150";
};

// Misbehaviour on demand. Each fault takes effect on a command frame the cleaner receives.
enum class Fault {
    kNoReply,            // the command is taken but nothing is sent back
    kShortReply,         // serial: the frame is cut after half its bytes; USB: a short report
    kInconsistentReply,  // serial: the count byte is one more than the data that follows
    kDelayedReply,       // the reply is sent delayedReplyMs later than usual
    kGarbage,            // a frame's worth of noise instead of the reply
    kPartialWrite,       // the device accepts one byte less than written; the frame is lost
    kDisappear,          // the cleaner is gone: its open handles stop working, writes take 0
    kLateReply,          // the reply is sent the fault's own delay later than usual
    kDoubleReply,        // the reply is sent twice, the copy the fault's delay after the first
};

// One command frame as the cleaner received it.
struct ReceivedCommand {
    Link link = Link::kSerial;
    std::uint8_t code = 0;
    std::uint8_t complement = 0;
    std::vector<std::uint8_t> payload;  // serial: the payload bytes; USB: report bytes 3 on
    std::vector<std::uint8_t> frame;    // the whole frame or report as written
};

// Bytes the cleaner sends back for one command: serial bytes of a reply frame, or one input
// report on USB. They start leaving the cleaner `delayMs` after the command arrived.
struct Transmission {
    std::vector<std::uint8_t> bytes;
    std::uint32_t delayMs = 0;
};

struct WriteResult {
    std::size_t accepted = 0;  // bytes of the write the device took
    std::vector<Transmission> replies;
};

class Cleaner {
  public:
    Cleaner();

    // --- Protocol, frame level --------------------------------------------------------------
    // Carries out one command; the reply data (no count byte, no report ID) for commands that
    // answer, nothing for set and action commands and unknown codes. `payload` may be shorter
    // than the command needs; missing bytes count as zero.
    std::optional<std::vector<std::uint8_t>> Handle(std::uint8_t code, const std::uint8_t* payload,
                                                    std::size_t n);

    // --- Link endpoints -----------------------------------------------------------------------
    // Bytes written on the serial link: frames are cut from the stream by their count byte.
    WriteResult SerialWrite(const std::uint8_t* data, std::size_t n);
    // One output report written on USB (byte 0 the report ID). Replies are input reports of
    // usbInReportLength bytes.
    WriteResult UsbWrite(const std::uint8_t* report, std::size_t n);
    // An input report a talkative cleaner sends of its own accord (the current display).
    std::vector<std::uint8_t> UnsolicitedReport() const;

    // --- Faults -------------------------------------------------------------------------------
    // The fault hits each of the next `commands` frames received, whatever their code.
    // `delayMs` is the extra time of a late reply, or the gap before the copy of a doubled one.
    void InjectFault(Fault fault, int commands = 1, std::uint32_t delayMs = 0);
    // The fault hits frames with this code: the next `commands` of them, or every one (-1).
    void InjectFaultFor(Fault fault, Code code, int commands = -1, std::uint32_t delayMs = 0);
    void ClearFaults();
    // Brings a cleaner that disappeared back; handles opened before stay dead.
    void Reattach();
    bool IsPresent() const { return m_present; }
    // Counts disappearances; a device handle remembers it to know when it went stale.
    std::uint32_t Attachment() const { return m_attachment; }

    // --- Display and keys ---------------------------------------------------------------------
    // The display text of displayLength bytes: line 1, zero, line 2, zero, with the cursor
    // marker (top bit) on the cursor column of line 1 while a value is being edited.
    std::vector<std::uint8_t> DisplayText() const;
    std::string Line1() const;
    std::string Line2() const;
    // Cursor column on line 1, when a value is being edited.
    std::optional<int> Cursor() const;
    bool IsRunning() const { return m_running; }
    bool IsInServiceMode() const { return m_service; }

    std::uint16_t RecordCount() const;
    // Fills `records` with `count` realistic cycle records of recordLength bytes; every third
    // one fills its slot with no zero byte.
    void MakeRecords(int count);

    // --- State, open for tests and the simulator program --------------------------------------
    Settings settings;                        // working copy
    Settings flash;                           // saved by CMD_SAVE_TO_FLASH, reloaded by CMD_REBOOT
    Settings defaults;                        // what CMD_RESET_DEFAULTS puts into the working copy
    std::uint16_t interfaceVersion = 0x0203;  // major 2, minor 3
    std::string firmware = "QV 2.13 Dec 2025";
    std::optional<std::array<std::uint8_t, 8>> clock;  // the last CMD_SET_CLOCK payload
    LiveValues live;
    std::uint8_t displayLength = 34;  // answer to CMD_GET_DISPLAY_LEN and length of the display
    std::uint16_t recordLength = 500;
    std::vector<std::vector<std::uint8_t>> records;    // the slots, index 0 first
    std::optional<std::uint16_t> recordCountOverride;  // answered instead of records.size()
    std::vector<std::uint8_t> lastShiftLeftPayload;

    std::uint16_t usbInReportLength = 65;   // report ID included
    std::uint16_t usbOutReportLength = 65;  // report ID included
    std::uint32_t processingMs = 2;         // time from a command to the start of its reply
    std::uint32_t delayedReplyMs = 2000;    // extra time of a delayed reply

    std::vector<ReceivedCommand> received;  // every frame received, in order
    int reboots = 0;

  private:
    struct FaultRule {
        Fault fault;
        std::optional<Code> code;
        int remaining;  // -1: never runs out
        std::uint32_t delayMs = 0;
    };
    struct TakenFault {
        Fault fault;
        std::uint32_t delayMs = 0;
    };

    std::optional<TakenFault> TakeFault(std::uint8_t code);
    // The reply as it goes on the wire, with the fault applied; none when nothing is sent.
    std::optional<Transmission> Shape(std::optional<std::vector<std::uint8_t>> data,
                                      std::optional<TakenFault> fault, Link link);
    // Adds the shaped reply to `result`, twice for a doubled one.
    void AddReply(WriteResult& result, std::optional<std::vector<std::uint8_t>> data,
                  std::optional<TakenFault> fault, Link link);
    void Disappear();
    std::vector<std::uint8_t> Noise(std::size_t n);
    void PressKey(Code key);
    std::vector<std::uint8_t> ReadChunk(const std::uint8_t* payload, std::size_t n) const;

    std::vector<FaultRule> m_faults;
    std::vector<std::uint8_t> m_serialPending;  // bytes of a serial frame not yet complete
    bool m_present = true;
    std::uint32_t m_attachment = 0;
    bool m_running = false;
    bool m_service = false;
    int m_page = 0;           // menu page shown
    bool m_editing = false;   // a value of the page is being changed
    int m_cycleMinutes = 10;  // menu values the keys change
    int m_setTemperature = 45;
    int m_power = 100;
    std::uint32_t m_noiseSeed = 0x1234567;
};

}  // namespace sim
