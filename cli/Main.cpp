#include "Main.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cwctype>
#include <limits>
#include <optional>
#include <sstream>
#include <tuple>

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

constexpr const char* kDescription =
    "Service, settings backup and restore, live values and cycle-log retrieval for the Quivelta\n"
    "ultrasonic cleaner, over USB or a COM port. Exit status: 0 done; 1 the cleaner did not\n"
    "answer or the link failed; 2 usage error, a value refused or a confirmation not given;\n"
    "3 a file could not be read, written or kept; 4 the cleaner was changed as asked, but the\n"
    "--record file could not be written; 130 interrupted before done.";

// The link choice as the window lists it, letter case ignored; empty when there is none.
std::wstring LinkChoice(const std::string& name) {
    const std::wstring wide = FromUtf8(name);
    for (std::wstring_view choice : resources::kLinkChoices) {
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
    if (wide.size() > 4 && std::towupper(static_cast<wint_t>(wide[0])) == L'U' &&
        std::towupper(static_cast<wint_t>(wide[1])) == L'S' &&
        std::towupper(static_cast<wint_t>(wide[2])) == L'B' && wide[3] == L':') {
        choice = wide.substr(4);
    } else if (IsUsbDevicePath(wide)) {
        choice = wide;
    } else {
        return {};
    }
    return L"USB";
}

void PrintFailure(IConsole& console, const std::string& message) {
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) console.Err("quivelta: " + line + "\n");
}

int Run(const std::vector<std::string>& arguments, Backends& backends, IConsole& console) {
    CLI::App app{kDescription, "quivelta"};
    app.set_version_flag("--version", std::string("quivelta ") + QUIVELTA_VERSION);
    app.require_subcommand(1);
    app.fallthrough();

    std::string port;
    bool verbose = false;
    std::string record;
    app.add_option("--port", port,
                   "USB (the first free cleaner), USB:<ESN>, a device path, COM1 to COM15, or "
                   "rfc2217://host:port (default: $QUIVELTA_PORT, else USB)");
    CLI::Option* recordOption = app.add_option(
        "--record", record,
        "write the run's activity log lines, each with its local time, to a new FILE");
    app.add_flag("--verbose", verbose,
                 "show each connection attempt and a trace line per exchange on standard error");
    std::string waitText;
    CLI::Option* waitOption =
        app.add_option("--wait", waitText,
                       "when the cleaner is not there, wait up to SECONDS for it to appear")
            ->type_name("SECONDS");

    bool json = false;
    bool yes = false;
    bool force = false;
    bool watch = false;
    bool csv = false;
    std::string countText = "0";
    std::string intervalText = "0";
    std::string file;
    std::string key;
    std::string action;
    std::vector<std::string> assignments;

    CLI::App* ports = app.add_subcommand(
        "ports", "every cleaner on USB with its ESN and model, and whether each COM port opens");
    ports->add_flag("--json", json, "as a JSON array (with --watch: JSON lines)");
    ports->add_flag("--watch", watch,
                    "then one line per cleaner plugged in or pulled out, until interrupted");
    CLI::App* info =
        app.add_subcommand("info", "interface version, firmware, ESN, model, record count");
    info->add_flag("--json", json, "as a JSON object");

    CLI::App* settings = app.add_subcommand("settings", "the cleaner's nine settings");
    settings->require_subcommand(1);
    CLI::App* show = settings->add_subcommand("show", "the nine settings as the form shows them");
    show->add_flag("--json", json, "as the JSON of a settings file");
    CLI::App* exportCmd = settings->add_subcommand("export", "the nine settings to a JSON file");
    exportCmd->add_option("FILE", file, "settings file")->required();
    exportCmd->add_flag("--force", force, "replace FILE when it exists");
    CLI::App* importCmd =
        settings->add_subcommand("import", "write a file's settings and save them to flash");
    importCmd->add_option("FILE", file, "settings file")->required();
    importCmd->add_flag("--yes", yes, "do not ask for confirmation");
    CLI::App* set =
        settings->add_subcommand("set", "change some settings, keep the others, save to flash");
    set->add_option("KEY=VALUE", assignments,
                    "esn, model, empty_freq, upper_freq, power_cal, temp_cal, hs_limit, run_time, "
                    "first_date")
        ->required();
    set->add_flag("--yes", yes, "do not ask for confirmation");

    CLI::App* clock = app.add_subcommand("clock", "the cleaner's clock");
    clock->require_subcommand(1);
    CLI::App* clockSet = clock->add_subcommand("set", "send the local time, as \"Set time\"");

    CLI::App* display = app.add_subcommand("display", "the display's two lines");
    display->add_flag("--watch", watch, "redraw until interrupted");
    CLI::App* keyCmd = app.add_subcommand("key", "press a key, then print the display");
    keyCmd->add_option("KEY", key, "left, right, minus, plus or shift-left")
        ->required()
        ->check(CLI::IsMember({"left", "right", "minus", "plus", "shift-left"}));

    CLI::App* live = app.add_subcommand("live", "the six live values, one row per round");
    live->add_option("--count", countText, "rows to print; 0 (the default) until interrupted");
    live->add_option("--interval", intervalText, "at least this many milliseconds between rows");
    live->add_flag("--csv", csv, "comma-separated values with a header line");
    std::string svg;
    CLI::Option* svgOption =
        live->add_option("--svg", svg, "at the end, the chart of the values read to a new FILE");

    CLI::App* log = app.add_subcommand("log", "the cycle log");
    log->require_subcommand(1);
    CLI::App* logSave = log->add_subcommand("save", "download the cycle log into FILE");
    logSave->add_option("FILE", file, "log file")->required();
    logSave->add_flag("--force", force, "replace FILE when it exists, by a complete log only");
    CLI::App* logShow = log->add_subcommand("show", "download the cycle log to standard output");
    CLI::App* logClear = log->add_subcommand("clear", "erase the cycle log, as \"Clear log\"");
    logClear->add_flag("--yes", yes, "do not ask for confirmation");

    CLI::App* service = app.add_subcommand("service", "service mode, run, stop, defaults");
    service->add_option("ACTION", action, "enter, exit, run, stop or reset-defaults")
        ->required()
        ->check(CLI::IsMember({"enter", "exit", "run", "stop", "reset-defaults"}));
    CLI::App* reboot = app.add_subcommand("reboot", "reboot the cleaner's controller");
    reboot->add_flag("--yes", yes, "do not ask for confirmation");

    for (CLI::App* sub :
         {ports, info, settings, show, exportCmd, importCmd, set, clock, clockSet, display, keyCmd,
          live, log, logSave, logShow, logClear, service, reboot}) {
        sub->fallthrough();
    }

    try {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = app.exit(error, out, err);
        if (!console.Out(out.str())) {
            PrintFailure(console, kStandardOutputFailed);
            return status::kFile;
        }
        console.Err(err.str());
        return code == 0 ? status::kDone : status::kUsage;
    }

    if (port.empty()) port = console.Environment("QUIVELTA_PORT").value_or("USB");
    std::wstring usbChoice;
    std::wstring link = LinkChoice(port);
    // A serial device server's port: the serial link to that address, refused before anything
    // connects when it is no address.
    if (link.empty() && platform::IsRfc2217Name(port)) {
        std::string problem;
        if (!platform::ParseRfc2217Address(port, &problem)) {
            PrintFailure(console, "--port " + port + ": " + problem);
            return status::kUsage;
        }
        link = FromUtf8(port);
    }
    if (link.empty()) link = UsbCleanerChoice(port, usbChoice);
    if (link.empty()) {
        PrintFailure(console, "--port " + port +
                                  ": the links are USB, USB:<ESN>, a device path, COM1 to "
                                  "COM15 and rfc2217://host:port");
        return status::kUsage;
    }

    Context ctx(backends, console, link, verbose, usbChoice);
    const auto emptyName = [&](const std::string& what) {
        PrintFailure(console, what + ": an empty name names no file");
        return status::kUsage;
    };
    if ((*exportCmd || *importCmd || *logSave) && file.empty()) return emptyName("FILE");
    if (recordOption->count() > 0 && record.empty()) return emptyName("--record");
    if (*live && svgOption->count() > 0 && svg.empty()) return emptyName("--svg");
    int waitSeconds = -1;
    if (waitOption->count() > 0) {
        std::string error;
        const std::optional<std::int64_t> number =
            ParseWholeNumberIn(waitText, 0, std::numeric_limits<int>::max(), error);
        if (!number) {
            PrintFailure(console, "--wait " + waitText + " " + error);
            return status::kUsage;
        }
        waitSeconds = static_cast<int>(*number);
    }
    int count = 0;
    int interval = 0;
    if (*live) {
        constexpr std::int64_t kMost = std::numeric_limits<int>::max();
        std::string error;
        for (const auto& [option, text, value] :
             {std::tuple{"--count", &countText, &count},
              std::tuple{"--interval", &intervalText, &interval}}) {
            const std::optional<std::int64_t> number = ParseWholeNumberIn(*text, 0, kMost, error);
            if (!number) {
                PrintFailure(console, std::string(option) + " " + *text + " " + error);
                return status::kUsage;
            }
            *value = static_cast<int>(*number);
        }
    }
    const std::wstring path = FileNameFromUtf8(file);
    const std::wstring recordPath = FileNameFromUtf8(record);
    const auto run = [&]() -> int {
        if (*ports) return watch ? PortsWatchCommand(ctx, json) : PortsCommand(ctx, json);
        if (waitSeconds >= 0) WaitForCleaner(ctx, waitSeconds);
        if (*info) return InfoCommand(ctx, json);
        if (*show) return SettingsShowCommand(ctx, json);
        if (*exportCmd) return SettingsExportCommand(ctx, path, force);
        if (*importCmd) return SettingsImportCommand(ctx, path, yes);
        if (*set) return SettingsSetCommand(ctx, assignments, yes);
        if (*clockSet) return ClockSetCommand(ctx);
        if (*display) return DisplayCommand(ctx, watch);
        if (*keyCmd) return KeyCommand(ctx, key);
        if (*live) return LiveCommand(ctx, count, interval, csv, FileNameFromUtf8(svg));
        if (*logSave) return LogSaveCommand(ctx, path, force);
        if (*logShow) return LogShowCommand(ctx);
        if (*logClear) return LogClearCommand(ctx, yes);
        if (*service) return ServiceCommand(ctx, action);
        if (*reboot) return RebootCommand(ctx, yes);
        return status::kUsage;
    };
    // What a done command changed in the cleaner; empty for one that only reads.
    const auto changed = [&]() -> std::string {
        if (*importCmd || *set) return "settings written and saved";
        if (*clockSet) return "clock set";
        if (*keyCmd) return "key " + key + " pressed";
        if (*logClear) return "cycle log cleared";
        if (*service) return "service " + action + " sent";
        if (*reboot) return "reboot sent";
        return "";
    };
    // The record's name is checked, and its file made, before the link is opened.
    std::optional<NewFile> recordFile;
    if (!recordPath.empty()) recordFile.emplace(ctx.files, recordPath, "--record");
    try {
        if (recordFile) recordFile->Prepare();
    } catch (const Failure& failure) {
        PrintFailure(console, failure.message);
        return failure.status;
    }
    int result = status::kUsage;
    try {
        result = run();
    } catch (const Failure& failure) {
        PrintFailure(console, failure.message);
        result = failure.status;
    }
    return recordFile ? SaveRecord(ctx, *recordFile, result, changed()) : result;
}

}  // namespace

int Main(const std::vector<std::string>& arguments, Backends& backends, IConsole& console) {
    int result = status::kLink;
    try {
        result = Run(arguments, backends, console);
    } catch (const std::exception& error) {
        PrintFailure(console, std::string("unexpected error: ") + error.what());
    } catch (...) {
        PrintFailure(console, "unexpected error");
    }
    // An interruption ends with 128 and the number of the signal that came.
    return result == status::kInterrupted ? console.InterruptStatus() : result;
}

}  // namespace cli
