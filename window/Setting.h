// The nine settings of the cleaner that the form shows, a settings file holds and the command
// line names: each with its key in files and on the command line, and its box of the form.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "window/ControlIds.h"

// In the order a settings file lists them.
enum class Setting {
    kEsn,
    kModel,
    kEmptyFreq,
    kUpperFreq,
    kPowerCal,
    kTempCal,
    kHsLimit,
    kRunTime,
    kFirstDate,
};

inline constexpr std::size_t kSettingCount = 9;

struct SettingInfo {
    Setting setting;
    std::string_view key;
    int controlId;
    bool isText;  // the ESN; every other setting is a whole number
};

inline constexpr std::array<SettingInfo, kSettingCount> kSettings = {{
    {Setting::kEsn, "esn", ids::kEsn, true},
    {Setting::kModel, "model", ids::kModel, false},
    {Setting::kEmptyFreq, "empty_freq", ids::kEmptyFreq, false},
    {Setting::kUpperFreq, "upper_freq", ids::kUpperFreq, false},
    {Setting::kPowerCal, "power_cal", ids::kPowerCal, false},
    {Setting::kTempCal, "temp_cal", ids::kTempCal, false},
    {Setting::kHsLimit, "hs_limit", ids::kHsLimit, false},
    {Setting::kRunTime, "run_time", ids::kRunTime, false},
    {Setting::kFirstDate, "first_date", ids::kFirstDate, false},
}};

constexpr const SettingInfo& InfoOf(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)];
}

std::optional<Setting> SettingOfKey(std::string_view key);
std::optional<Setting> SettingOfControl(int controlId);
// "esn, model, ..." for messages.
std::string SettingKeyList();

// One value for each setting, looked up by the setting.
template <typename T>
struct PerSetting {
    std::array<T, kSettingCount> values{};

    T& operator[](Setting setting) { return values[static_cast<std::size_t>(setting)]; }
    const T& operator[](Setting setting) const { return values[static_cast<std::size_t>(setting)]; }
};
