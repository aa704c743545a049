// The settings file: one JSON object with the nine settings in the form's units, the format
// name, and the firmware and interface version of the cleaner they came from (for the reader;
// an import does not write them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Failure.h"
#include "window/Setting.h"

namespace cli {

inline constexpr std::string_view kSettingsFormat = "quivelta-settings-1";
// A settings file is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// One text per setting, as the form's box shows it.
using SettingTexts = PerSetting<std::wstring>;

struct SettingsFile {
    SettingTexts texts;  // each setting as the text to put into its box
    std::wstring firmware;
    std::wstring interfaceVersion;
};

// The file's text, from the form's texts; numbers are written as JSON integers. Throws a
// Failure (status kFile) naming the setting whose text is no whole decimal number.
std::string WriteSettingsFile(const SettingsFile& file);
// The settings of a file's text. Empty, with the reason in `refusal`, when the text is no
// settings file (status kFile: not JSON, not an object, another format, a setting missing, an
// unknown key) or a value is refused (status kUsage: a key given twice, an ESN that is no
// text, a number that is no JSON integer or does not fit in 64 bits). Numbers become their
// decimal digits.
std::optional<SettingsFile> ReadSettingsFile(std::string_view text, Failure& refusal);

}  // namespace cli
