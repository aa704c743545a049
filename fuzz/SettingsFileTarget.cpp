// What the command line takes from outside as values: the settings-file reader and the number
// parse of `settings set`.
//
// Input: any bytes, read as a settings file and as one number; the ESN of an accepted file also
// goes through its encoding into the cleaner's character set.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "EsnBytes.h"
#include "SettingsFile.h"
#include "Targets.h"
#include "WholeNumber.h"
#include "commands/Payloads.h"

namespace fuzz {

namespace {

// The number in `text` by the rule written out plainly: blanks around an optional minus sign
// and decimal digits, within 64 bits.
std::optional<std::int64_t> PlainWholeNumber(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    const bool negative = begin < end && text[begin] == '-';
    if (negative) ++begin;
    if (begin == end) return std::nullopt;
    // The magnitude, up to 2^63 (the most a negative number may have).
    constexpr std::uint64_t kMost = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > (kMost - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude == kMost) return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

}  // namespace

void SettingsFile(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(cli::ParseWholeNumber(text) == PlainWholeNumber(text));

    cli::Failure refusal{};
    const std::optional<cli::SettingsFile> file = cli::ReadSettingsFile(text, refusal);
    if (!file) {
        FUZZ_CHECK(!refusal.message.empty());
        FUZZ_CHECK(refusal.status == cli::status::kFile || refusal.status == cli::status::kUsage);
        return;
    }
    // Accepted: every number is the JSON integer given, digit for digit.
    const nlohmann::json json = nlohmann::json::parse(text);
    for (const SettingInfo& setting : kSettings) {
        const nlohmann::json& value = json.at(std::string(setting.key));
        if (setting.isText) continue;
        FUZZ_CHECK(value.is_number_integer());
        const std::string digits = value.dump();
        FUZZ_CHECK(file->texts[setting.setting] == std::wstring(digits.begin(), digits.end()));
    }
    // An ESN that is taken comes back from its bytes as given.
    const platform::Windows1252Codec codec;
    std::string error;
    const std::optional<std::wstring> box =
        cli::EsnBoxText(file->texts[Setting::kEsn], codec, error);
    if (!box) return;
    FUZZ_CHECK(box->size() <= commands::kEsnChars);
    std::string bytes;
    for (wchar_t c : *box) {
        FUZZ_CHECK(c > 0 && c < 256);
        bytes.push_back(static_cast<char>(c));
    }
    FUZZ_CHECK(codec.AnsiToWide(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                bytes.size()) == file->texts[Setting::kEsn]);
}

}  // namespace fuzz
