#include "SettingsFile.h"

#include <nlohmann/json.hpp>

#include "Utf8.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormatKey = "format";
constexpr const char* kFirmwareKey = "firmware";
constexpr const char* kInterfaceVersionKey = "interface_version";

}  // namespace

std::string WriteSettingsFile(const SettingsFile& file) {
    Json json;
    json[kFormatKey] = kSettingsFormat;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const std::string text = ToUtf8(file.texts[i]);
        if (kSettingKeys[i].isText) {
            json[std::string(kSettingKeys[i].name)] = text;
        } else {
            // The form shows every number in plain decimal.
            json[std::string(kSettingKeys[i].name)] = std::stoll(text);
        }
    }
    json[kFirmwareKey] = ToUtf8(file.firmware);
    json[kInterfaceVersionKey] = ToUtf8(file.interfaceVersion);
    return json.dump(2) + "\n";
}

std::optional<SettingsFile> ReadSettingsFile(std::string_view text, std::string& error) {
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "not a JSON file";
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "not a settings file (no JSON object)";
        return std::nullopt;
    }
    const auto format = json.find(kFormatKey);
    if (format == json.end() || !format->is_string() || *format != kSettingsFormat) {
        error = "not a settings file (\"format\" is not \"" + std::string(kSettingsFormat) + "\")";
        return std::nullopt;
    }

    SettingsFile file;
    std::array<bool, kSettingCount> seen{};
    for (const auto& [key, value] : json.items()) {
        if (key == kFormatKey) continue;
        if (key == kFirmwareKey || key == kInterfaceVersionKey) {
            if (value.is_string()) {
                (key == kFirmwareKey ? file.firmware : file.interfaceVersion) =
                    FromUtf8(value.get<std::string>());
            }
            continue;
        }
        const std::size_t index = FindSettingKey(key);
        if (index == kSettingCount) {
            error = "unknown key \"" + key + "\"";
            return std::nullopt;
        }
        seen[index] = true;
        if (value.is_string()) {
            file.texts[index] = FromUtf8(value.get<std::string>());
        } else if (value.is_number() && !kSettingKeys[index].isText) {
            // The number as it would be typed; the form takes it by its own rules.
            file.texts[index] = FromUtf8(value.dump());
        } else {
            error =
                "\"" + key + "\" must be " + (kSettingKeys[index].isText ? "a text" : "a number");
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!seen[i]) {
            error = "\"" + std::string(kSettingKeys[i].name) + "\" is missing";
            return std::nullopt;
        }
    }
    return file;
}

}  // namespace cli
