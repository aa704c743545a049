// settings import and settings set: the new values go into the form's boxes, the form judges
// them, and the window's write-back writes all nine and saves them to flash; then the nine are
// read back to confirm.
#include <map>

#include "Commands.h"
#include "EsnBytes.h"
#include "SettingsFile.h"
#include "Utf8.h"
#include "WholeNumber.h"
#include "commands/Catalogue.h"
#include "commands/DayNumber.h"
#include "commands/Payloads.h"
#include "window/ControlIds.h"

namespace cli {

namespace {

constexpr const wchar_t* kWriteQuestion =
    L"Write the nine settings to the cleaner and save them to flash?";

[[noreturn]] void Refuse(const std::string& message) {
    throw Failure{status::kUsage, message + "\nnothing was written"};
}

// The ESN's box text for the write-back (see EsnBytes.h); refused by name when the cleaner
// cannot hold it.
std::wstring EsnForBox(const std::wstring& esn, const platform::ITextCodec& codec) {
    std::string error;
    const std::optional<std::wstring> box = EsnBoxText(esn, codec, error);
    if (!box) Refuse("esn: " + error);
    return *box;
}

// A number as given: its decimal digits, or refused by name.
std::wstring NumberText(std::string_view name, const std::string& given) {
    const std::optional<std::int64_t> number = ParseWholeNumber(given);
    if (!number) Refuse(std::string(name) + ": \"" + given + "\" is not a whole number in decimal");
    return std::to_wstring(*number);
}

// The change list shows a text in quotes, so that blanks the cleaner pads it with are seen.
std::string Shown(Setting setting, const std::wstring& text) {
    return InfoOf(setting).isText ? "\"" + ToUtf8(text) + "\"" : ToUtf8(text);
}

SettingTexts BoxTexts(Session& session) {
    SettingTexts texts;
    for (const SettingInfo& setting : kSettings) {
        texts[setting.setting] = session.Text(setting.controlId);
    }
    return texts;
}

// Puts the new texts into the boxes and saves the form. A refused box gets its old text back
// and the save runs again, so every refused value is found; the refusals, with the form's own
// messages, in form order.
std::vector<std::string> JudgeByForm(Session& session, const SettingTexts& old,
                                     const SettingTexts& wanted) {
    ConsoleHost& host = session.Host();
    PerSetting<bool> refused;
    std::vector<std::string> refusals;
    std::wstring message;
    host.answerBox = [&message](const std::wstring& text, unsigned) {
        message = text;
        return platform::kIdOk;
    };
    for (;;) {
        for (const SettingInfo& setting : kSettings) {
            const Setting s = setting.setting;
            host.SetText(setting.controlId, refused[s] ? old[s] : wanted[s]);
        }
        message.clear();
        if (session.Dlg().UpdateData(true)) break;
        const std::optional<Setting> setting = SettingOfControl(host.FocusedControl());
        if (!setting || refused[*setting]) {
            host.answerBox = nullptr;
            throw Failure{status::kUsage, "the form refused a value: " + ToUtf8(message)};
        }
        refused[*setting] = true;
        refusals.push_back(std::string(InfoOf(*setting).key) + ": " + ToUtf8(message));
    }
    host.answerBox = nullptr;
    return refusals;
}

// What the cleaner will hold after the write, in the form's text: the values that the wire's
// units round (frequencies to 10 Hz, the run time to whole seconds, the ESN to seven 8-bit
// characters, the date through its day number).
SettingTexts StoredTexts(const CQuiveltaUSBDlg& dlg, const platform::ITextCodec& codec) {
    using namespace commands;
    SettingTexts texts;
    const auto esn = EsnPayload(dlg.m_strEsn);
    texts[Setting::kEsn] = codec.AnsiToWide(esn.data(), kEsnChars);
    texts[Setting::kModel] = std::to_wstring(dlg.m_nModel);
    texts[Setting::kEmptyFreq] = std::to_wstring(FreqFromWire(FreqToWire(dlg.m_nEmptyFreq)));
    texts[Setting::kUpperFreq] = std::to_wstring(FreqFromWire(FreqToWire(dlg.m_nUpperFreq)));
    texts[Setting::kPowerCal] = std::to_wstring(Low16(dlg.m_nPowerCal));
    texts[Setting::kTempCal] = std::to_wstring(Low16(dlg.m_nTempCal));
    texts[Setting::kHsLimit] = std::to_wstring(Low16(dlg.m_nHsLimit));
    texts[Setting::kRunTime] = std::to_wstring(RunTimeFromWire(RunTimeToWire(dlg.m_nRunTime)));
    const std::uint32_t date = dlg.m_nFirstDate;
    const auto day =
        static_cast<std::uint16_t>(DayNumber(date / 10000, date % 100, date % 10000 / 100));
    texts[Setting::kFirstDate] = std::to_wstring(DayNumberToYymmdd(day).value_or(0));
    return texts;
}

// The write-back writes all nine from the form. A setting the user did not give is written
// back as the form shows it, so each must show the cleaner's value exactly; where it cannot,
// the command refuses and names it rather than replace the value unasked.
void RequireFaithfulForm(Session& session, const SettingTexts& old, const PerSetting<bool>& given) {
    using namespace commands;
    std::string refusals;
    const auto refuse = [&refusals](Setting setting, const std::string& why) {
        const std::string name(InfoOf(setting).key);
        refusals += (refusals.empty() ? "" : "\n") + name + ": " + why + "; give " + name +
                    "=... to replace it";
    };
    if (!given[Setting::kEsn] && old[Setting::kEsn].size() != kEsnChars) {
        refuse(Setting::kEsn, "the cleaner holds " + Shown(Setting::kEsn, old[Setting::kEsn]) +
                                  ", fewer than " + std::to_string(kEsnChars) +
                                  " characters before a zero byte");
    }
    if (!given[Setting::kRunTime]) {
        const std::uint32_t seconds = session.ReadNumber(CMD_GET_RUN_TIME, 4, "read run time");
        if (RunTimeToWire(RunTimeFromWire(seconds)) != seconds) {
            refuse(Setting::kRunTime,
                   "the cleaner holds " + std::to_string(seconds) + " seconds, not whole minutes");
        }
    }
    if (!given[Setting::kFirstDate]) {
        const auto day = static_cast<std::uint16_t>(
            session.ReadNumber(CMD_GET_FIRST_DATE, 2, "read first-use date"));
        if (!DayNumberToYymmdd(day)) {
            refuse(Setting::kFirstDate, "the cleaner holds day number " + std::to_string(day) +
                                            ", which the form cannot show as a date");
        }
    }
    if (!refusals.empty()) Refuse(refusals);
}

int WriteSettings(Context& ctx, Session& session, SettingTexts wanted, bool yes) {
    CQuiveltaUSBDlg& dlg = session.Dlg();
    const SettingTexts old = BoxTexts(session);
    wanted[Setting::kEsn] = EsnForBox(wanted[Setting::kEsn], ctx.platform.codec);

    const std::vector<std::string> refusals = JudgeByForm(session, old, wanted);
    if (!refusals.empty()) {
        std::string message;
        for (const std::string& refusal : refusals)
            message += (message.empty() ? "" : "\n") + refusal;
        throw Failure{status::kUsage, message + "\nnothing was written"};
    }
    // The boxes show what the form took ("85 V" is 85).
    dlg.UpdateData(false);
    const SettingTexts taken = BoxTexts(session);
    const SettingTexts stored = StoredTexts(dlg, ctx.platform.codec);

    std::string changes;
    for (const SettingInfo& setting : kSettings) {
        const Setting s = setting.setting;
        const std::wstring& shown = setting.isText ? stored[s] : taken[s];
        if (shown == old[s] && stored[s] == old[s]) continue;
        changes += std::string(setting.key) + ": " + Shown(s, old[s]) + " -> " + Shown(s, shown);
        if (stored[s] != shown) changes += " (the cleaner keeps " + Shown(s, stored[s]) + ")";
        changes += "\n";
    }
    if (changes.empty()) {
        // Nothing to write: the cleaner's flash is left alone.
        ctx.Out("no setting changes\n");
        return status::kDone;
    }
    ctx.Out(changes);

    if (!ctx.Confirm(kWriteQuestion, yes)) {
        throw Failure{status::kUsage, "not confirmed: nothing was written"};
    }
    session.CheckInterrupt();
    session.WriteBack();
    if (ctx.console.Interrupted()) {
        throw Failure{status::kInterrupted,
                      "interrupted: the nine settings were written and saved to flash; "
                      "not read back"};
    }

    // Read back through the get operations, as the get buttons do.
    session.ForgetSettingReads();
    try {
        session.RequireAllSettings();
    } catch (const Failure& failure) {
        throw Failure{failure.status, "written and saved; read-back failed: " + failure.message};
    }
    const SettingTexts readBack = BoxTexts(session);
    for (const SettingInfo& setting : kSettings) {
        const Setting s = setting.setting;
        if (readBack[s] != stored[s]) {
            throw Failure{status::kLink, "read back: " + std::string(setting.key) + " is " +
                                             ToUtf8(readBack[s]) + ", not " + ToUtf8(stored[s])};
        }
    }
    ctx.Out("written, saved to flash and read back\n");
    return status::kDone;
}

}  // namespace

int SettingsImportCommand(Context& ctx, const std::wstring& path, bool yes) {
    std::string error;
    const std::optional<std::string> text =
        ctx.console.ReadFile(path, kMaxSettingsFileBytes, error);
    if (!text) throw Failure{status::kFile, "cannot read " + ToUtf8(path) + ": " + error};
    Failure refusal;
    const std::optional<SettingsFile> file = ReadSettingsFile(*text, refusal);
    if (!file) throw Failure{refusal.status, ToUtf8(path) + ": " + refusal.message};
    EsnForBox(file->texts[Setting::kEsn], ctx.platform.codec);
    ctx.RequireConfirmable(yes, "settings import");

    Session& session = ctx.Open();
    session.RequireReads({ReadStep::kFirmware});
    session.RequireAllSettings();
    const std::wstring firmware = session.Text(ids::kFirmware);
    if (!file->firmware.empty() && file->firmware != firmware) {
        ctx.Err("quivelta: note: " + ToUtf8(path) + " comes from firmware " +
                ToUtf8(file->firmware) + "; this cleaner has " + ToUtf8(firmware) + "\n");
    }
    return WriteSettings(ctx, session, file->texts, yes);
}

int SettingsSetCommand(Context& ctx, const std::vector<std::string>& assignments, bool yes) {
    std::map<Setting, std::wstring> values;
    for (const std::string& assignment : assignments) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            throw Failure{status::kUsage, "\"" + assignment + "\" is not KEY=VALUE"};
        }
        const std::string name = assignment.substr(0, equals);
        const std::optional<Setting> setting = SettingOfKey(name);
        if (!setting) {
            throw Failure{status::kUsage,
                          "unknown setting \"" + name + "\"; the settings are " + SettingKeyList()};
        }
        const std::string value = assignment.substr(equals + 1);
        std::wstring text;
        if (InfoOf(*setting).isText) {
            text = FromUtf8(value);
            EsnForBox(text, ctx.platform.codec);
        } else {
            text = NumberText(name, value);
        }
        if (!values.emplace(*setting, text).second) {
            throw Failure{status::kUsage, "\"" + name + "\" is given twice"};
        }
    }
    ctx.RequireConfirmable(yes, "settings set");

    Session& session = ctx.Open();
    session.RequireAllSettings();
    SettingTexts wanted = BoxTexts(session);
    PerSetting<bool> given;
    for (const auto& [setting, value] : values) {
        wanted[setting] = value;
        given[setting] = true;
    }
    RequireFaithfulForm(session, BoxTexts(session), given);
    return WriteSettings(ctx, session, wanted, yes);
}

}  // namespace cli
