// The nine settings by their command-line and file names, each bound to its box of the form.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cli {

struct SettingKey {
    std::string_view name;
    int controlId;
    bool isText;  // the ESN; every other setting is a number
};

inline constexpr std::size_t kSettingCount = 9;
extern const std::array<SettingKey, kSettingCount> kSettingKeys;

// Index into kSettingKeys; kSettingCount when there is no such key.
std::size_t FindSettingKey(std::string_view name);
std::size_t SettingKeyOfControl(int controlId);
// "esn, model, ..." for messages.
std::string SettingKeyList();

// One text per setting, as the form's box shows it, in kSettingKeys order.
using SettingTexts = std::array<std::wstring, kSettingCount>;

}  // namespace cli
