// The commands that only read: the link choices, the cleaner's identity and its settings.
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "SettingsFile.h"
#include "Table.h"
#include "Utf8.h"
#include "cyclelog/StagedLogFile.h"
#include "link/UsbIF.h"
#include "platform/CleanerUsbIds.h"
#include "resources/ResourceIds.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

std::string BoxText(Session& session, int id) {
    return ToUtf8(session.Text(id));
}

// Copies the form's boxes as they stand and asks the cleaner for nothing, so RequireAllSettings
// has to come first.
SettingTexts FormSettings(Session& session) {
    SettingTexts texts;
    for (const SettingInfo& setting : kSettings) {
        texts[setting.setting] = session.Text(setting.controlId);
    }
    return texts;
}

// Each required read is repeated until its reply is valid or a failure is thrown, so the result is
// never put together from boxes whose read failed. Show with JSON and export both come through
// here.
SettingsFile ReadSettings(Session& session) {
    session.RequireReads({ReadStep::kInterfaceVersion, ReadStep::kFirmware});
    session.RequireAllSettings();
    return {FormSettings(session), session.Text(ids::kFirmware),
            session.Text(ids::kInterfaceVersion)};
}

// The first column is as wide as the widest name, measured with DisplayWidth since the texts are
// UTF-8 and their byte count can be larger than what is shown. No rows give an empty text.
std::string AlignedPairs(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, DisplayWidth(row.first));
    std::string text;
    for (const auto& [name, value] : rows) text += AlignedRow({name, value}, {width});
    return text;
}

}  // namespace

// One cleaner on USB: its ESN and model read through a window of its own, or why not.
struct UsbCleaner {
    std::wstring path;
    std::string state;  // "free", "in use" or the failure
    // Filled only after both the ESN and the model were read. PortsCommand takes an empty one to
    // mean that `state` has to be shown instead and that `model` holds no reading.
    std::string esn;
    int model = 0;
};

// A cleaner that fails to open or answer gets the failure's message as its state, so the others
// are still listed. The session lives only inside the try block, so its window is destroyed before
// the next cleaner is read.
UsbCleaner ReadUsbCleaner(Context& ctx, const std::wstring& path) {
    UsbCleaner cleaner{path, "free", "", 0};
    // Asked before a session is opened: with a cleaner held by another program, replies meant for
    // that program could be read here.
    if (ctx.backends.hidBus.InUse(path)) {
        cleaner.state = "in use";
        return cleaner;
    }
    try {
        Session session(ctx.platform, ctx.host, ctx.console, ctx.verbose);
        session.Open(L"USB", path);
        session.RequireReads({ReadStep::kEsn, ReadStep::kModel});
        cleaner.esn = BoxText(session, ids::kEsn);
        cleaner.model = session.Dlg().m_nModel;
    } catch (const Failure& failure) {
        // An interrupt arrives as a Failure too. Without this line Ctrl-C would be listed as the
        // cleaner's state and the loop would go on to the next one.
        if (failure.status == status::kInterrupted) throw;
        cleaner.state = failure.message;
    }
    return cleaner;
}

int PortsCommand(Context& ctx, bool json) {
    CUsbIF usb(ctx.backends.hidBus);
    // ListDevices is called on an object made here without a window, so the HID class GUID has to
    // be set by hand first.
    usb.m_guidHid = ctx.backends.hidBus.GetHidGuid();
    std::vector<UsbCleaner> cleaners;
    for (const std::wstring& path :
         usb.ListDevices(platform::kCleanerVendorId, platform::kCleanerProductId))
        cleaners.push_back(ReadUsbCleaner(ctx, path));
    const std::wstring hint = ctx.backends.hidBus.AccessHint();

    std::vector<std::pair<std::string, std::string>> serial;
    for (std::wstring_view choice : resources::kLinkChoices) {
        // USB is one of the link choices, but its cleaners are listed one by one above.
        if (choice == L"USB") continue;
        const std::wstring device = L"\\\\.\\" + std::wstring(choice);
        // A serial device server is not dialled up just to list it.
        const char* state = ctx.backends.serialPorts.IsRemote(device)          ? "remote"
                            : ctx.backends.serialPorts.Open(device) != nullptr ? "can be opened"
                                                                               : "cannot be opened";
        serial.emplace_back(ToUtf8(choice), state);
    }

    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const UsbCleaner& cleaner : cleaners) {
            nlohmann::ordered_json entry;
            entry["port"] = ToUtf8(cleaner.path);
            entry["link"] = "usb";
            entry["state"] = cleaner.state;
            // ESN and model are left out together, so a reader of the JSON never meets the
            // placeholder model 0 of a cleaner that was not read.
            if (!cleaner.esn.empty()) {
                entry["esn"] = cleaner.esn;
                entry["model"] = cleaner.model;
            }
            list.push_back(entry);
        }
        // Each inner pair starts with a string, so the JSON library builds an object from the
        // braces and not an array of arrays.
        for (const auto& [port, state] : serial)
            list.push_back({{"port", port}, {"link", "serial"}, {"state", state}});
        ctx.Out(list.dump(2) + "\n");
        return status::kDone;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (const UsbCleaner& cleaner : cleaners) {
        rows.emplace_back(ToUtf8(cleaner.path),
                          cleaner.esn.empty()
                              ? cleaner.state
                              : "ESN " + cleaner.esn + ", model " + std::to_string(cleaner.model));
    }
    // Only the text list says that nothing was found; the JSON list simply has no entry with the
    // link "usb".
    if (cleaners.empty()) {
        std::string state = "no cleaner found";
        // Keeps the hint's first line so the row stays one line. Without a carriage return, find
        // gives npos and substr takes the whole hint.
        if (!hint.empty()) state += " (" + ToUtf8(hint.substr(0, hint.find(L'\r'))) + ")";
        rows.emplace_back("USB", state);
    }
    rows.insert(rows.end(), serial.begin(), serial.end());
    ctx.Out(AlignedPairs(rows));
    return status::kDone;
}

int InfoCommand(Context& ctx, bool json) {
    Session& session = ctx.Open();
    session.RequireReads(
        {ReadStep::kInterfaceVersion, ReadStep::kFirmware, ReadStep::kEsn, ReadStep::kModel});
    // The record count is not among the start-up reads: it comes from the poll cycle, so the
    // session ticks on until that slot has had a valid reply.
    session.RunUntilRecordCount("read record count");
    if (json) {
        nlohmann::ordered_json info;
        info["interface_version"] = BoxText(session, ids::kInterfaceVersion);
        info["firmware"] = BoxText(session, ids::kFirmware);
        info["esn"] = BoxText(session, ids::kEsn);
        // Model and record count come from the window's members so that JSON carries them as
        // numbers; the text output shows the boxes.
        info["model"] = session.Dlg().m_nModel;
        info["records"] = session.Dlg().m_nRecords;
        ctx.Out(info.dump(2) + "\n");
    } else {
        ctx.Out(AlignedPairs({{"interface version", BoxText(session, ids::kInterfaceVersion)},
                              {"firmware", BoxText(session, ids::kFirmware)},
                              {"esn", BoxText(session, ids::kEsn)},
                              {"model", BoxText(session, ids::kModel)},
                              {"records", BoxText(session, ids::kRecords)}}));
    }
    return status::kDone;
}

int SettingsShowCommand(Context& ctx, bool json) {
    Session& session = ctx.Open();
    if (json) {
        ctx.Out(WriteSettingsFile(ReadSettings(session)));
        return status::kDone;
    }
    // The text list needs the settings alone, while the JSON form also waits for the interface
    // version and the firmware.
    session.RequireAllSettings();
    std::vector<std::pair<std::string, std::string>> rows;
    for (const SettingInfo& setting : kSettings) {
        rows.emplace_back(std::string(setting.key), BoxText(session, setting.controlId));
    }
    ctx.Out(AlignedPairs(rows));
    return status::kDone;
}

// The name is checked twice: here, before anything is made, and again at the commit, since a file
// may appear while the settings are read from the cleaner.
int SettingsExportCommand(Context& ctx, const std::wstring& path, bool force) {
    if (!force && ctx.files.Exists(path)) {
        throw Failure{status::kFile,
                      ToUtf8(path) + " exists and is kept: give --force to replace it"};
    }
    // Staged beside the target and put in its place only when whole, by the rules of a saved
    // log; made before the link is opened, so a name that cannot be written fails first.
    cyclelog::StagedLogFile file(ctx.files, path);
    if (!file.Open()) throw Failure{status::kFile, "cannot write " + ToUtf8(path)};
    Session& session = ctx.Open();
    const std::string text = WriteSettingsFile(ReadSettings(session));

    // Has to be set before Commit, which is the step that takes the name. With --force it is false
    // and a file already there may be replaced.
    ctx.files.keepExisting = !force;
    bool written = file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The call stands left of `&&` here and in the next two steps, so each one still runs after an
    // earlier failure, while `written` stays false once any has failed.
    written = file.Flush() && written;
    written = file.Close() && written;
    written = file.Commit(true) == cyclelog::StagedLogFile::Outcome::kSaved && written;
    // Asked before the general failure, so that a name taken meanwhile is reported with its own
    // reason and the way out.
    if (ctx.files.KeptExisting()) {
        throw Failure{status::kFile, ToUtf8(path) +
                                         " appeared meanwhile and is kept: give --force "
                                         "to replace it"};
    }
    if (!written) throw Failure{status::kFile, "cannot write " + ToUtf8(path)};
    return status::kDone;
}

}  // namespace cli
