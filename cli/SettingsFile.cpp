/*
 * Turns the settings into JSON text and back, both directions working from the kSettings table.
 * Writing stops at the first number box whose text does not parse. Reading parses once while a
 * callback watches for repeated keys, then checks the document as a whole, each key in turn, and
 * finally that no setting is absent; the first problem found fills the refusal and ends the read.
 */
#include "SettingsFile.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "Utf8.h"
#include "WholeNumber.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatKey = "format";
constexpr const char* kFirmwareKey = "firmware";
constexpr const char* kInterfaceVersionKey = "interface_version";

}  // namespace

std::string WriteSettingsFile(const SettingsFile& file) {
    Json json;
    // ordered_json keeps insertion order, so the format comes first, then the settings in
    // kSettings order.
    json[kFormatKey] = kSettingsFormat;
    for (const SettingInfo& setting : kSettings) {
        const std::string text = ToUtf8(file.texts[setting.setting]);
        if (setting.isText) {
            json[std::string(setting.key)] = text;
        } else {
            // The form shows every number in plain decimal; anything else is not passed off
            // as some number.
            const std::optional<std::int64_t> number = ParseWholeNumber(text);
            if (!number) {
                throw Failure{status::kFile, std::string(setting.key) + ": \"" + text +
                                                 "\" is no whole decimal number; no settings "
                                                 "file is written"};
            }
            json[std::string(setting.key)] = *number;
        }
    }
    json[kFirmwareKey] = ToUtf8(file.firmware);
    json[kInterfaceVersionKey] = ToUtf8(file.interfaceVersion);
    return json.dump(2) + "\n";
}

std::optional<SettingsFile> ReadSettingsFile(std::string_view text, Failure& refusal) {
    // The parser keeps the last of two equal keys; the callback sees each key as it comes and
    // remembers the first one given twice in the same object.
    std::vector<std::set<std::string>> objects;
    std::string twice;
    const Json::parser_callback_t noteKeys = [&](int, Json::parse_event_t event, Json& parsed) {
        // Each open object has its own key set, so a name used in both an outer and a nested
        // object is no repetition.
        if (event == Json::parse_event_t::object_start) objects.emplace_back();
        if (event == Json::parse_event_t::object_end && !objects.empty()) objects.pop_back();
        // The twice.empty() test keeps the first repetition for the message: keys a, b, b, a
        // report b.
        if (event == Json::parse_event_t::key && !objects.empty() && twice.empty() &&
            !objects.back().insert(parsed.get<std::string>()).second) {
            twice = parsed.get<std::string>();
        }
        return true;
    };
    // With exceptions off, a syntax error yields a discarded value, which the first check below
    // refuses.
    const Json json = Json::parse(text, noteKeys, false);
    const auto fail = [&refusal](int status, std::string message) {
        refusal = Failure{status, std::move(message)};
        return std::nullopt;
    };
    if (json.is_discarded()) return fail(status::kFile, "not a JSON file");
    if (!json.is_object()) return fail(status::kFile, "not a settings file (no JSON object)");
    // Comes ahead of the format check, so a file that gives "format" twice is refused for the
    // repetition, with kUsage.
    if (!twice.empty()) return fail(status::kUsage, "\"" + twice + "\" is given twice");
    const auto format = json.find(kFormatKey);
    if (format == json.end() || !format->is_string() || *format != kSettingsFormat) {
        return fail(status::kFile, "not a settings file (\"format\" is not \"" +
                                       std::string(kSettingsFormat) + "\")");
    }

    SettingsFile file;
    PerSetting<bool> seen;
    for (const auto& [key, value] : json.items()) {
        if (key == kFormatKey) continue;
        if (key == kFirmwareKey || key == kInterfaceVersionKey) {
            // These two are informational: a value that is not a string leaves the field empty and
            // the file is still accepted.
            if (value.is_string()) {
                (key == kFirmwareKey ? file.firmware : file.interfaceVersion) =
                    FromUtf8(value.get<std::string>());
            }
            continue;
        }
        const std::optional<Setting> setting = SettingOfKey(key);
        if (!setting) return fail(status::kFile, "unknown key \"" + key + "\"");
        seen[*setting] = true;
        if (InfoOf(*setting).isText) {
            if (!value.is_string()) return fail(status::kUsage, "\"" + key + "\" must be a text");
            file.texts[*setting] = FromUtf8(value.get<std::string>());
            continue;
        }
        // Only a JSON integer is a number here: 85.9 or 1e3 is not rounded, and a number too
        // large for an integer (which the parser keeps as a float) is not taken as another.
        const std::optional<std::int64_t> number =
            value.is_number_integer() ? ParseWholeNumber(value.dump()) : std::nullopt;
        // 9223372036854775808 is a JSON integer but one above the signed 64-bit range, so it is
        // refused here too, and quoted in the message.
        if (!number) {
            return fail(status::kUsage, "\"" + key + "\" must be a whole number" +
                                            (value.is_number() ? ", not " + value.dump() : ""));
        }
        file.texts[*setting] = std::to_wstring(*number);
    }
    // Runs after the loop, so an unknown key or a bad value is reported before a missing setting.
    for (const SettingInfo& setting : kSettings) {
        if (!seen[setting.setting]) {
            return fail(status::kFile, "\"" + std::string(setting.key) + "\" is missing");
        }
    }
    return file;
}

}  // namespace cli
