/*
 * Turns the argument list into an Options value, or into an error message and false. ParseOptions
 * walks the arguments once: flags without a value are matched first, other options take the
 * argument after them, and -- hands the rest over as the command to run. Numbers are range-checked
 * before they are narrowed to their field, while helpers decode record texts, ESNs and fault
 * descriptions. Repeated --record, --esn and --fault options add to a list; other options with a
 * value replace the earlier one. Options may be partly filled when false comes back, so the caller
 * has to give up then, as main does.
 */
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/TextCodec.h"
#include "platform/Utf8.h"
#include "platform/WholeNumber.h"

namespace simprogram {

namespace {

// The names as they stand before a :MS, @CODE or *COUNT suffix. Usage() lists them by hand, so a
// new kind needs an entry in both places.
constexpr std::pair<const char*, sim::Fault> kFaultNames[] = {
    {"no-reply", sim::Fault::kNoReply},
    {"short-reply", sim::Fault::kShortReply},
    {"inconsistent-reply", sim::Fault::kInconsistentReply},
    {"delayed-reply", sim::Fault::kDelayedReply},
    {"garbage", sim::Fault::kGarbage},
    {"partial-write", sim::Fault::kPartialWrite},
    {"disappear", sim::Fault::kDisappear},
    {"late", sim::Fault::kLateReply},
    {"double", sim::Fault::kDoubleReply},
};

// A command code or an escaped byte: decimal, or hexadecimal after "0x".
bool ParseCode(const std::string& text, unsigned long max, unsigned long& value) {
    // strtoul would accept a sign and turn -1 into a huge value.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    // strtoul reports overflow through errno and does not clear it on success.
    errno = 0;
    // The base is chosen here because strtoul's own choice, base 0, would read 010 as octal 8;
    // here it is 10. "0x29" and "41" give the same value. A bare "0x" is read as decimal, stops at
    // the x and is refused by the test of `end`.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    value = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && end != nullptr && *end == '\0' && value <= max;
}

// The cleaner's ESN as it holds it: 1 to 7 characters of Windows-1252, given in UTF-8.
bool ParseEsn(const std::string& text, std::string& bytes, std::string& error) {
    constexpr std::size_t kMostChars = 7;
    // The limit counts characters and not UTF-8 bytes: seven times é is 14 bytes of input, yet
    // passes and gives 7 bytes of Windows-1252.
    const std::wstring characters = platform::FromUtf8(text);
    const std::string named = "--esn \"" + text + "\"";
    if (characters.empty()) {
        error = named + ": an empty ESN; the cleaner holds 1 to 7 characters";
        return false;
    }
    if (characters.size() > kMostChars) {
        error = named + ": " + std::to_string(characters.size()) +
                " characters; the cleaner holds at most 7";
        return false;
    }
    const std::optional<std::string> encoded = platform::ToWindows1252(characters);
    if (!encoded) {
        error = named + ": not in the cleaner's character set (Windows-1252)";
        return false;
    }
    bytes = *encoded;
    return true;
}

// KIND[:MS][@CODE][*COUNT], COUNT "forever" or a number. MS is the extra time of a late
// reply (required) or the gap before the copy of a doubled one (default 0); no other kind
// takes it.
bool ParseFault(const std::string& text, FaultOption& fault) {
    // The suffixes are cut off from the right, so their order is fixed. "late:700@0x29*3" first
    // loses count "3", then code "0x29", then ms "700", and leaves "late". In "late@0x29:700" the
    // code would be "0x29:700", which ParseCode refuses.
    std::string kind = text;
    std::string code;
    std::string count;
    // Optional, unlike the two above, so that a colon with nothing after it differs from no colon
    // at all.
    std::optional<std::string> ms;
    if (const std::size_t star = kind.find('*'); star != std::string::npos) {
        count = kind.substr(star + 1);
        kind.resize(star);
    }
    if (const std::size_t at = kind.find('@'); at != std::string::npos) {
        code = kind.substr(at + 1);
        kind.resize(at);
    }
    if (const std::size_t colon = kind.find(':'); colon != std::string::npos) {
        ms = kind.substr(colon + 1);
        kind.resize(colon);
    }
    bool known = false;
    for (const auto& [name, value] : kFaultNames) {
        if (kind == name) {
            fault.fault = value;
            known = true;
        }
    }
    if (!known) return false;
    const bool timed =
        fault.fault == sim::Fault::kLateReply || fault.fault == sim::Fault::kDoubleReply;
    if (ms) {
        const std::optional<std::int64_t> delay = platform::ParseWholeNumber(*ms);
        // "no-reply:50" fails because that kind takes no time. The upper bound is ten minutes.
        if (!timed || !delay || *delay < 0 || *delay > 600000) return false;
        fault.ms = static_cast<std::uint32_t>(*delay);
    }
    // A late reply needs its extra time, while a doubled one without a gap keeps the default.
    if (!ms && fault.fault == sim::Fault::kLateReply) return false;
    unsigned long number = 0;
    if (!code.empty()) {
        // Codes run from 1 to 0x2D: @0x2D and @45 mean the same one, @0 and @46 are refused.
        // Without @CODE the field stays unset, and main then calls InjectFault instead of
        // InjectFaultFor.
        if (!ParseCode(code, 0x2D, number) || number == 0) return false;
        fault.code = static_cast<sim::Code>(number);
    }
    if (count == "forever") {
        // -1 stands for no limit; a numeric count cannot produce it, as the smallest accepted is
        // 1.
        fault.count = -1;
    } else if (!count.empty()) {
        const std::optional<std::int64_t> times = platform::ParseWholeNumber(count);
        if (!times || *times < 1 || *times > 1000000) return false;
        number = static_cast<unsigned long>(*times);
        fault.count = static_cast<int>(number);
    }
    return true;
}

}  // namespace

// `A\x41\n` gives three bytes: A, A and a line feed. A backslash at the end, an unknown letter or
// fewer than two hex digits make it fail, and `bytes` then holds what was decoded up to there.
bool Unescape(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case 'r':
                bytes.push_back('\r');
                break;
            case 'n':
                bytes.push_back('\n');
                break;
            case 't':
                bytes.push_back('\t');
                break;
            case '0':
                // A std::string can hold NUL bytes, so the text goes on after this one.
                bytes.push_back('\0');
                break;
            case '\\':
                bytes.push_back('\\');
                break;
            case 'x': {
                unsigned long value = 0;
                // i is at the x here, so both digits exist when i + 2 lies inside the text: `\x41`
                // has i = 1 and size 4 and passes, `\x4` has size 3 and fails. The added 0x makes
                // ParseCode read the digits as hexadecimal, so `\x10` is 16.
                if (i + 2 >= text.size() || !ParseCode("0x" + text.substr(i + 1, 2), 0xFF, value)) {
                    return false;
                }
                bytes.push_back(static_cast<char>(value));
                // Leaves i on the second digit; the loop's ++i then moves past it.
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--") {
            // The words after -- belong to the command, even those that look like options of this
            // program.
            options.command.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            if (options.command.empty()) {
                error = "no command after --";
                return false;
            }
            return true;
        }
        // The flags are matched before the check for a missing value below, so one of them may be
        // the last argument.
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        if (option == "--no-serial") {
            options.serial = false;
            continue;
        }
        if (option == "--no-usb") {
            options.usb = false;
            continue;
        }
        if (option == "--uhid") {
            options.uhid = true;
            continue;
        }
        if (option == "--no-pacing") {
            options.pacing = false;
            continue;
        }
        if (option == "--trace-times") {
            options.traceTimes = true;
            continue;
        }
        // A last argument that is no flag ends up here whether it is misspelt or lacks its value,
        // hence the double wording.
        if (i + 1 >= arguments.size()) {
            error = "unknown option or missing value: " + option;
            return false;
        }
        // Taken whatever it looks like, so a value may begin with a dash. The ++i keeps the loop
        // from reading it as an option.
        const std::string& value = arguments[++i];
        unsigned long number = 0;
        // Returns false so that a branch can set the message and leave with one `return bad()`.
        const auto bad = [&] {
            error = "bad value for " + option + ": " + value;
            return false;
        };
        // A count, a length or a time: a whole decimal number in its range, refused by name.
        const auto whole = [&](std::int64_t min, std::int64_t max) {
            // The result is left in `number`. Each caller's upper bound fits the type it then
            // casts to, such as 65535 for uint16_t and 255 for uint8_t, so the casts lose nothing;
            // raising a bound may need a wider field.
            std::string why;
            const std::optional<std::int64_t> parsed =
                platform::ParseWholeNumberIn(value, min, max, why);
            if (!parsed) {
                error = option + " " + value + " " + why;
                return false;
            }
            // No caller passes a minimum below 0, so the conversion to unsigned keeps the value.
            number = static_cast<unsigned long>(*parsed);
            return true;
        };
        if (option == "--state-dir") {
            options.stateDir = value;
        } else if (option == "--device") {
            // main takes an empty device as none given, so without this test `--device ""` would
            // quietly serve a pseudo-terminal.
            if (value.empty()) return bad();
            options.device = value;
        } else if (option == "--serial-link") {
            options.serialLink = value;
        } else if (option == "--reply-delay") {
            if (!whole(0, 60000)) return false;
            options.replyDelayMs = static_cast<std::uint32_t>(number);
        } else if (option == "--records") {
            if (!whole(0, 65535)) return false;
            options.records = static_cast<int>(number);
        } else if (option == "--record") {
            std::string bytes;
            // Only the escapes are resolved here. main fits the bytes to the slot length later, so
            // --record-length may come before or after.
            if (!Unescape(value, bytes)) return bad();
            options.recordTexts.push_back(bytes);
        } else if (option == "--record-length") {
            if (!whole(0, 65535)) return false;
            options.recordLength = static_cast<std::uint16_t>(number);
        } else if (option == "--record-count") {
            // Independent of the records held: main stores it as an override, so the reported
            // count can differ from the real one.
            if (!whole(0, 65535)) return false;
            options.recordCount = static_cast<std::uint16_t>(number);
        } else if (option == "--display-length") {
            if (!whole(0, 255)) return false;
            options.displayLength = static_cast<std::uint8_t>(number);
        } else if (option == "--esn") {
            std::string esn;
            if (!ParseEsn(value, esn, error)) return false;
            // Compared in the encoded form in which the list is kept. CleanerEsns in turn keeps
            // the ones it generates distinct from these.
            if (std::find(options.esns.begin(), options.esns.end(), esn) != options.esns.end()) {
                error = "--esn \"" + value + "\" given twice: each cleaner has an ESN of its own";
                return false;
            }
            options.esns.push_back(esn);
        } else if (option == "--cleaners") {
            if (!whole(1, 15)) return false;
            options.cleaners = static_cast<int>(number);
        } else if (option == "--usb-report-length") {
            // The length includes the ID byte, so 2 is the smallest report that carries data;
            // HidEndpoint skips shorter replies.
            if (!whole(2, 4096)) return false;
            options.usbReportLength = static_cast<std::uint16_t>(number);
        } else if (option == "--talkative") {
            // With a period of 0 the next report would be due at once and the main loop would not
            // sleep.
            if (!whole(1, 60000)) return false;
            options.talkativeMs = static_cast<std::uint32_t>(number);
        } else if (option == "--warming-cycle") {
            // At least 1, because main divides by it.
            if (!whole(1, 86400)) return false;
            options.warmingSeconds = static_cast<std::uint32_t>(number);
        } else if (option == "--reattach-after") {
            // 0 brings the cleaner back in the next round of the main loop. The upper bound is one
            // hour.
            if (!whole(0, 3600000)) return false;
            options.reattachMs = static_cast<std::uint32_t>(number);
        } else if (option == "--fault") {
            // The starting values are a fault for a command of any code and a count of 1;
            // ParseFault changes them where the text has a suffix.
            FaultOption fault{sim::Fault::kNoReply, std::nullopt, 1};
            if (!ParseFault(value, fault)) return bad();
            options.faults.push_back(fault);
        } else if (option == "--trace") {
            options.traceFile = value;
        } else {
            error = "unknown option: " + option;
            return false;
        }
    }
    // One port can serve one cleaner, and a link would name a pseudo-terminal that is not made in
    // this mode.
    if (!options.device.empty() &&
        (options.cleaners != 1 || !options.serial || !options.serialLink.empty())) {
        error =
            "--device serves one cleaner on that port: no --cleaners, --no-serial or "
            "--serial-link with it";
        return false;
    }
    if (options.uhid && !options.usb) {
        error = "--uhid and --no-usb exclude each other";
        return false;
    }
    // Compared here and not at --esn, since --cleaners may stand later in the arguments. Fewer
    // ESNs than cleaners are fine, as main fills in the others.
    if (options.esns.size() > static_cast<std::size_t>(options.cleaners)) {
        error = "more --esn than cleaners";
        return false;
    }
    return true;
}

// main prints this on stdout for --help and below the message on stderr after an error. The
// defaults, ranges and fault names in it are typed by hand, so a change to them has to be made
// here too. The raw string keeps the backslashes of the --record escapes as written.
const char* Usage() {
    return R"(usage: quivelta-sim [options] [-- command [arguments]]

Serves a simulated Quivelta ultrasonic cleaner on a pseudo-terminal (the serial link) and as a
virtual hidraw device (the USB link). With a command, runs it with QUIVELTA_COM1 (to
QUIVELTA_COMN for N cleaners), QUIVELTA_SYSFS_ROOT and QUIVELTA_DEV_ROOT set, so QuiveltaUSB
finds the cleaner on "USB" and on "COM1", and ends when the command ends.

Counts, lengths and times are whole decimal numbers.

  --state-dir DIR          where the device nodes live (default: a new temporary directory)
  --serial-link PATH       keep a symbolic link to the pseudo-terminal here (default
                           DIR/ttyQV0); a restarted simulator is found at the same name
  --no-serial, --no-usb    leave out one of the links
  --uhid                   present each cleaner to the kernel through /dev/uhid instead of
                           the virtual hidraw device: the kernel makes a real hidraw node
                           (bus USB, vendor 0B6A, product A348, the ESN as its unique id),
                           which every program on this machine finds as a cleaner on USB;
                           needs the uhid module (modprobe uhid) and root or access to
                           /dev/uhid (exit status 2 without)
  --device PATH            serve the cleaner on this existing serial port (a UART, or a USB
                           serial adapter with a null-modem cable to the PC under test) at
                           115200 baud 8N1 without flow control, instead of a pseudo-terminal
  --no-pacing              serial bytes cross the line at once instead of at 115200 baud
  --reply-delay MS         time from a command to its reply (default 10)
  --records N              N generated cycle-log records
  --record TEXT            one more record with this text (escapes \r \n \t \0 \\ \xHH)
  --record-length N        size of every record slot (default 500)
  --record-count N         record count to report instead of the real one
  --display-length N       display length to report (default 34)
  --cleaners N             serve N cleaners (1 to 15), each on a pseudo-terminal of its own
                           (COM1 to COMN: DIR/ttyQV0, ...; --serial-link names the first) and
                           a hidraw node of its own (hidraw1 to hidrawN), all in DIR
  --esn TEXT               electronic serial number, 1 to 7 characters of Windows-1252;
                           once per cleaner, in order, each its own (the others get
                           distinct ones)
  --usb-report-length N    HID input and output report length, ID byte included (default 65)
  --talkative MS           send a display report of its own every MS milliseconds over USB
  --fault KIND[@CODE][*N]  misbehave on the next N commands (or every one: *forever), or on
                           commands with this code; KIND is no-reply, short-reply,
                           inconsistent-reply, delayed-reply, garbage, partial-write,
                           disappear, late:MS (the reply MS milliseconds later than usual)
                           or double[:MS] (the reply sent twice, the copy MS after the first,
                           default right behind it); e.g. late:700@0x29*3
  --reattach-after MS      a cleaner that disappeared comes back after MS (default 3000)
  --warming-cycle S        live values of an S-second cycle: the tank warms 25 to 60 C, the
                           frequency sweeps 40000 to 41000 Hz
  --trace FILE             write a line for every command frame received
  --trace-times            begin each trace line with the time it was received, in
                           microseconds on the monotonic clock
  --version                print the version and end
  -h, --help               print this help and end
)";
}

}  // namespace simprogram
