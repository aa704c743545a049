/*
 * Takes a run from argument text to exit status. DefineCommandLine binds the options to one
 * Options object and Parse fills it; the link, names and numbers are then checked and the record
 * file is prepared, so a usage error or an unusable record name ends the run before a command
 * starts. RunCommand picks the command by which subcommand was parsed. A command ends early by
 * throwing a Failure, which Run prints and turns into a status, still saving the record; other
 * exceptions end in Main as the unexpected status.
 */
#include "Main.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cwctype>
#include <limits>
#include <optional>
#include <sstream>

#include "Commands.h"
#include "Plugging.h"
#include "Record.h"
#include "Utf8.h"
#include "WholeNumber.h"
#include "platform/Rfc2217Address.h"
#include "resources/ResourceIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace cli {

namespace {

// The statuses spelled out here repeat those of Failure.h by hand, so a status changed there needs
// this text changed too.
constexpr const char* kDescription =
    "Service, settings backup and restore, live values and cycle-log retrieval for the Quivelta\n"
    "ultrasonic cleaner, over USB or a COM port. Exit status: 0 done; 1 the cleaner did not\n"
    "answer or the link failed; 2 usage error, a value refused or a confirmation not given;\n"
    "3 a file could not be read, written or kept; 4 the cleaner was changed as asked, but the\n"
    "--record file could not be written; 5 an unexpected error inside quivelta; 130\n"
    "interrupted before done.";

// The link choice as the window lists it, letter case ignored; empty when there is none.
std::wstring LinkChoice(const std::string& name) {
    const std::wstring wide = FromUtf8(name);
    for (std::wstring_view choice : resources::kLinkChoices) {
        // Lengths are compared first because std::equal is given no end for `wide`: a shorter name
        // would be read past its end, and a longer one would match on its beginning alone, as
        // COM12 would match COM1.
        if (choice.size() != wide.size()) continue;
        if (std::equal(choice.begin(), choice.end(), wide.begin(), [](wchar_t a, wchar_t b) {
                return std::towupper(static_cast<wint_t>(a)) ==
                       std::towupper(static_cast<wint_t>(b));
            })) {
            return std::wstring(choice);
        }
    }
    return {};
}

// "USB:<ESN>" or a device path: the USB link to that cleaner, named in `choice`; empty for any
// other name.
std::wstring UsbCleanerChoice(const std::string& name, std::wstring& choice) {
    const std::wstring wide = FromUtf8(name);
    // The length test comes first, so the indexes after it are in range, and it asks for at least
    // one character after the colon: USB:12 gives the choice 12, while USB: alone goes on to the
    // device path test.
    if (wide.size() > 4 && std::towupper(static_cast<wint_t>(wide[0])) == L'U' &&
        std::towupper(static_cast<wint_t>(wide[1])) == L'S' &&
        std::towupper(static_cast<wint_t>(wide[2])) == L'B' && wide[3] == L':') {
        choice = wide.substr(4);
    } else if (IsUsbDevicePath(wide)) {
        choice = wide;
    } else {
        return {};
    }
    // Both forms share the one USB link; which cleaner is meant travels only in `choice`, which is
    // left untouched when the name is neither.
    return L"USB";
}

void PrintFailure(IConsole& console, const std::string& message) {
    // A message may hold several lines, and each gets the program's name in front; an empty
    // message prints nothing.
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) console.Err("quivelta: " + line + "\n");
}

// The options and commands as given on the command line.
struct Options {
    std::string port;
    bool verbose = false;
    std::string record;
    std::string waitText;
    bool json = false;
    bool yes = false;
    bool force = false;
    bool watch = false;
    bool csv = false;
    // Kept as text until CheckValues parses it, so a bad figure is refused with that function's
    // wording; the default goes through the same parse.
    std::string countText = "0";
    std::string intervalText = "0";
    // Shared by export, import and log save; one command runs per call, so the uses cannot
    // collide. `json`, `yes`, `force` and `watch` are shared in the same way.
    std::string file;
    std::string key;
    std::string action;
    std::string svg;
    std::vector<std::string> assignments;

    // The pointers from here on lead to objects the CLI::App owns, so they are valid only while it
    // lives; Run declares the app before the options, and it outlives them.
    CLI::Option* recordOption = nullptr;
    CLI::Option* waitOption = nullptr;
    CLI::Option* svgOption = nullptr;
    CLI::App* ports = nullptr;
    CLI::App* info = nullptr;
    CLI::App* show = nullptr;
    CLI::App* exportCmd = nullptr;
    CLI::App* importCmd = nullptr;
    CLI::App* set = nullptr;
    CLI::App* clockSet = nullptr;
    CLI::App* display = nullptr;
    CLI::App* keyCmd = nullptr;
    CLI::App* live = nullptr;
    CLI::App* logSave = nullptr;
    CLI::App* logShow = nullptr;
    CLI::App* logClear = nullptr;
    CLI::App* service = nullptr;
    CLI::App* reboot = nullptr;
};

// The numbers given as text, checked.
struct Numbers {
    int waitSeconds = -1;  // no --wait
    int count = 0;
    int interval = 0;
};

// The program's options and its commands, bound to `o`.
void DefineCommandLine(CLI::App& app, Options& o) {
    app.set_version_flag("--version", std::string("quivelta ") + QUIVELTA_VERSION);
    // Exactly one command has to be given; settings, clock and log ask the same of their own
    // subcommands, so an accepted line ends in one command that RunCommand can match.
    app.require_subcommand(1);
    app.fallthrough();

    app.add_option("--port", o.port,
                   "USB (the first free cleaner), USB:<ESN>, a device path, COM1 to COM15, or "
                   "rfc2217://host:port (default: $QUIVELTA_PORT, else USB)");
    o.recordOption = app.add_option(
        "--record", o.record,
        "write the run's activity log lines, each with its local time, to a new FILE");
    app.add_flag("--verbose", o.verbose,
                 "show each connection attempt and a trace line per exchange on standard error");
    o.waitOption =
        app.add_option("--wait", o.waitText,
                       "when the cleaner is not there, wait up to SECONDS for it to appear")
            ->type_name("SECONDS");

    o.ports = app.add_subcommand(
        "ports", "every cleaner on USB with its ESN and model, and whether each COM port opens");
    o.ports->add_flag("--json", o.json, "as a JSON array (with --watch: JSON lines)");
    o.ports->add_flag("--watch", o.watch,
                      "then one line per cleaner plugged in or pulled out, until interrupted");
    o.info = app.add_subcommand("info", "interface version, firmware, ESN, model, record count");
    o.info->add_flag("--json", o.json, "as a JSON object");

    CLI::App* settings = app.add_subcommand("settings", "the cleaner's nine settings");
    settings->require_subcommand(1);
    o.show = settings->add_subcommand("show", "the nine settings as the form shows them");
    o.show->add_flag("--json", o.json, "as the JSON of a settings file");
    o.exportCmd = settings->add_subcommand("export", "the nine settings to a JSON file");
    o.exportCmd->add_option("FILE", o.file, "settings file")->required();
    o.exportCmd->add_flag("--force", o.force, "replace FILE when it exists");
    o.importCmd =
        settings->add_subcommand("import", "write a file's settings and save them to flash");
    o.importCmd->add_option("FILE", o.file, "settings file")->required();
    o.importCmd->add_flag("--yes", o.yes, "do not ask for confirmation");
    o.set = settings->add_subcommand("set", "change some settings, keep the others, save to flash");
    o.set
        ->add_option("KEY=VALUE", o.assignments,
                     "esn, model, empty_freq, upper_freq, power_cal, temp_cal, hs_limit, "
                     "run_time, first_date")
        ->required();
    o.set->add_flag("--yes", o.yes, "do not ask for confirmation");

    CLI::App* clock = app.add_subcommand("clock", "the cleaner's clock");
    clock->require_subcommand(1);
    o.clockSet = clock->add_subcommand("set", "send the local time, as \"Set time\"");

    o.display = app.add_subcommand("display", "the display's two lines");
    o.display->add_flag("--watch", o.watch, "redraw until interrupted");
    o.keyCmd = app.add_subcommand("key", "press a key, then print the display");
    // IsMember compares with letter case and is tested while parsing, so Left is a usage error and
    // KeyCommand gets one of the listed names.
    o.keyCmd->add_option("KEY", o.key, "left, right, minus, plus or shift-left")
        ->required()
        ->check(CLI::IsMember({"left", "right", "minus", "plus", "shift-left"}));

    o.live = app.add_subcommand("live", "the six live values, one row per round");
    o.live->add_option("--count", o.countText, "rows to print; 0 (the default) until interrupted");
    o.live->add_option("--interval", o.intervalText,
                       "at least this many milliseconds between rows");
    o.live->add_flag("--csv", o.csv, "comma-separated values with a header line");
    o.svgOption = o.live->add_option("--svg", o.svg,
                                     "at the end, the chart of the values read to a new FILE");

    CLI::App* log = app.add_subcommand("log", "the cycle log");
    log->require_subcommand(1);
    o.logSave = log->add_subcommand("save", "download the cycle log into FILE");
    o.logSave->add_option("FILE", o.file, "log file")->required();
    o.logSave->add_flag("--force", o.force, "replace FILE when it exists, by a complete log only");
    o.logShow = log->add_subcommand("show", "download the cycle log to standard output");
    o.logClear = log->add_subcommand("clear", "erase the cycle log, as \"Clear log\"");
    o.logClear->add_flag("--yes", o.yes, "do not ask for confirmation");

    o.service = app.add_subcommand("service", "service mode, run, stop, defaults");
    o.service->add_option("ACTION", o.action, "enter, exit, run, stop or reset-defaults")
        ->required()
        ->check(CLI::IsMember({"enter", "exit", "run", "stop", "reset-defaults"}));
    o.reboot = app.add_subcommand("reboot", "reboot the cleaner's controller");
    o.reboot->add_flag("--yes", o.yes, "do not ask for confirmation");

    for (CLI::App* sub : {o.ports, o.info, settings, o.show, o.exportCmd, o.importCmd, o.set, clock,
                          o.clockSet, o.display, o.keyCmd, o.live, log, o.logSave, o.logShow,
                          o.logClear, o.service, o.reboot}) {
        // An option a subcommand does not know is passed to its parent, so --port may follow the
        // command: in `log save FILE --port COM3` it climbs from save through log to the app.
        sub->fallthrough();
    }
}

// Parses the arguments; the status to end with when that is all there is to do (help, the
// version, a usage error), else nothing.
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& arguments,
                         IConsole& console) {
    try {
        // CLI11's vector overload of parse takes the arguments last first, since it pops them from
        // the back.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        // exit sorts the text into the two streams and gives 0 for help and the version; its other
        // codes, such as 106 for a missing required argument, become status 2 below.
        const int code = app.exit(error, out, err);
        if (!console.Out(out.str())) {
            PrintFailure(console, kStandardOutputFailed);
            return status::kFile;
        }
        console.Err(err.str());
        return code == 0 ? status::kDone : status::kUsage;
    }
    return std::nullopt;
}

// The link `port` names: a link choice, a serial device server's address, or a cleaner on USB
// (named in `usbChoice`). Refused, before anything connects, when it is none of these.
std::wstring ResolveLink(const std::string& port, std::wstring& usbChoice) {
    // Each later form is tried only while `link` is still empty. A name of the rfc2217 form with a
    // bad address is refused at once with the parser's reason, not with the general list of links.
    std::wstring link = LinkChoice(port);
    if (link.empty() && platform::IsRfc2217Name(port)) {
        std::string problem;
        if (!platform::ParseRfc2217Address(port, &problem)) {
            throw Failure{status::kUsage, "--port " + port + ": " + problem};
        }
        link = FromUtf8(port);
    }
    if (link.empty()) link = UsbCleanerChoice(port, usbChoice);
    if (link.empty()) {
        throw Failure{status::kUsage, "--port " + port +
                                          ": the links are USB, USB:<ESN>, a device path, COM1 "
                                          "to COM15 and rfc2217://host:port"};
    }
    return link;
}

// The names and numbers given, checked before anything connects.
Numbers CheckValues(const Options& o) {
    const auto emptyName = [](const std::string& what) {
        throw Failure{status::kUsage, what + ": an empty name names no file"};
    };
    if ((*o.exportCmd || *o.importCmd || *o.logSave) && o.file.empty()) emptyName("FILE");
    // count() tells an option left out from one given as empty text. Run takes an empty record
    // path to mean no record, so without this test an empty --record would be dropped silently.
    if (o.recordOption->count() > 0 && o.record.empty()) emptyName("--record");
    if (*o.live && o.svgOption->count() > 0 && o.svg.empty()) emptyName("--svg");
    // This bound is what makes the narrowing to int below lossless: a larger figure is refused,
    // not wrapped.
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    const auto number = [](const char* option, const std::string& text) {
        std::string error;
        const std::optional<std::int64_t> value = ParseWholeNumberIn(text, 0, kMost, error);
        if (!value) throw Failure{status::kUsage, std::string(option) + " " + text + " " + error};
        return static_cast<int>(*value);
    };
    Numbers numbers;
    // Without the option the value stays -1, so --wait 0 still counts as given and RunCommand
    // calls WaitForCleaner with 0.
    if (o.waitOption->count() > 0) numbers.waitSeconds = number("--wait", o.waitText);
    if (*o.live) {
        numbers.count = number("--count", o.countText);
        numbers.interval = number("--interval", o.intervalText);
    }
    return numbers;
}

// Runs the command given.
int RunCommand(Context& ctx, const Options& o, const Numbers& numbers) {
    const std::wstring path = FileNameFromUtf8(o.file);
    // Placed before the wait, so listing the ports does not wait for a cleaner.
    if (*o.ports) return o.watch ? PortsWatchCommand(ctx, o.json) : PortsCommand(ctx, o.json);
    if (numbers.waitSeconds >= 0) WaitForCleaner(ctx, numbers.waitSeconds);
    if (*o.info) return InfoCommand(ctx, o.json);
    // Only the innermost command is tested: for `settings show` both settings and show count as
    // parsed, and settings alone would not tell which to run.
    if (*o.show) return SettingsShowCommand(ctx, o.json);
    if (*o.exportCmd) return SettingsExportCommand(ctx, path, o.force);
    if (*o.importCmd) return SettingsImportCommand(ctx, path, o.yes);
    if (*o.set) return SettingsSetCommand(ctx, o.assignments, o.yes);
    if (*o.clockSet) return ClockSetCommand(ctx);
    if (*o.display) return DisplayCommand(ctx, o.watch);
    if (*o.keyCmd) return KeyCommand(ctx, o.key);
    if (*o.live) {
        return LiveCommand(ctx, numbers.count, numbers.interval, o.csv, FileNameFromUtf8(o.svg));
    }
    if (*o.logSave) return LogSaveCommand(ctx, path, o.force);
    if (*o.logShow) return LogShowCommand(ctx);
    if (*o.logClear) return LogClearCommand(ctx, o.yes);
    if (*o.service) return ServiceCommand(ctx, o.action);
    if (*o.reboot) return RebootCommand(ctx, o.yes);
    // Reached only by a command that is defined but has no line above, so a new command needs its
    // test here, and one in Changed when it alters the cleaner.
    return status::kUsage;
}

// What a done command changed in the cleaner; empty for one that only reads.
std::string Changed(const Options& o) {
    // Told from the options alone, whatever the run's result; SaveRecord receives both.
    if (*o.importCmd || *o.set) return "settings written and saved";
    if (*o.clockSet) return "clock set";
    if (*o.keyCmd) return "key " + o.key + " pressed";
    if (*o.logClear) return "cycle log cleared";
    if (*o.service) return "service " + o.action + " sent";
    if (*o.reboot) return "reboot sent";
    return "";
}

int Run(const std::vector<std::string>& arguments, Backends& backends, IConsole& console) {
    CLI::App app{kDescription, "quivelta"};
    Options o;
    DefineCommandLine(app, o);
    if (const std::optional<int> done = Parse(app, arguments, console)) return *done;

    std::wstring link;
    std::wstring usbChoice;
    Numbers numbers;
    try {
        // An empty --port counts as not given; then the environment decides, then USB. With
        // QUIVELTA_PORT=COM3 and no option, the link is COM3.
        if (o.port.empty()) o.port = console.Environment("QUIVELTA_PORT").value_or("USB");
        link = ResolveLink(o.port, usbChoice);
        numbers = CheckValues(o);
    } catch (const Failure& failure) {
        PrintFailure(console, failure.message);
        return failure.status;
    }

    // Declared before the record file, which keeps a reference to ctx.files and so must be
    // destroyed first.
    Context ctx(backends, console, link, o.verbose, usbChoice);
    // The record's name is checked, and its file made, before the link is opened.
    std::optional<NewFile> recordFile;
    const std::wstring recordPath = FileNameFromUtf8(o.record);
    if (!recordPath.empty()) recordFile.emplace(ctx.files, recordPath, "--record");
    try {
        if (recordFile) recordFile->Prepare();
    } catch (const Failure& failure) {
        PrintFailure(console, failure.message);
        return failure.status;
    }
    int result = status::kUsage;
    // A Failure is caught here, not in Main, so that the record is still saved for a command that
    // failed.
    try {
        result = RunCommand(ctx, o, numbers);
    } catch (const Failure& failure) {
        PrintFailure(console, failure.message);
        result = failure.status;
    }
    return recordFile ? SaveRecord(ctx, *recordFile, result, Changed(o)) : result;
}

}  // namespace

int Main(const std::vector<std::string>& arguments, Backends& backends, IConsole& console) {
    // Stays in force unless Run returns, so both handlers need only print.
    int result = status::kUnexpected;
    try {
        result = Run(arguments, backends, console);
    } catch (const std::exception& error) {
        PrintFailure(console, std::string("unexpected error: ") + error.what());
    } catch (...) {
        // Failure has no std::exception base, so one that got past Run would land here and lose
        // its message and status.
        PrintFailure(console, "unexpected error");
    }
    // An interruption ends with 128 and the number of the signal that came.
    return result == status::kInterrupted ? console.InterruptStatus() : result;
}

}  // namespace cli
