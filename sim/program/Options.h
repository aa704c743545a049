// Command line of quivelta-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/Cleaner.h"

namespace simprogram {

struct FaultOption {
    sim::Fault fault;
    std::optional<sim::Code> code;  // every command when empty
    int count = 1;                  // -1: for ever
    std::uint32_t ms = 0;           // a late reply's extra time; the gap before a doubled copy
};

struct Options {
    std::string stateDir;    // where the device nodes live; a new temporary one when empty
    std::string serialLink;  // stable name of the pseudo-terminal; <stateDir>/ttyQV0 if empty
    bool serial = true;
    bool usb = true;
    bool uhid = false;   // the USB link is a real HID device made through /dev/uhid
    std::string device;  // an existing serial port to serve instead of a pseudo-terminal
    bool pacing = true;  // serial bytes cross the line, both ways, at 115200 baud
    std::uint32_t replyDelayMs = 10;
    std::optional<int> records;            // generated records
    std::vector<std::string> recordTexts;  // records with the given text, after the generated
    std::optional<std::uint16_t> recordLength;
    std::optional<std::uint16_t> recordCount;  // answered instead of the number of records
    std::optional<std::uint8_t> displayLength;
    int cleaners = 1;               // each with its own ESN, pseudo-terminal and hidraw node
    std::vector<std::string> esns;  // one per cleaner, in order; the rest of the simulator's choice
    std::optional<std::uint16_t> usbReportLength;  // input and output, report ID included
    std::optional<std::uint32_t> talkativeMs;      // unsolicited USB reports this often
    std::uint32_t reattachMs = 3000;               // a vanished cleaner comes back after this
    std::optional<std::uint32_t> warmingSeconds;   // the live values of a cycle this long
    std::vector<FaultOption> faults;
    std::string traceFile;
    bool traceTimes = false;           // trace lines start with the monotonic time in microseconds
    std::vector<std::string> command;  // run with the environment set; the simulator ends with it
    bool help = false;
    bool version = false;
};

// False with a message in `error` for a bad command line.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// C escapes (\r \n \t \\ \0 \xHH) in a record text given on the command line.
bool Unescape(const std::string& text, std::string& bytes);

const char* Usage();

}  // namespace simprogram
