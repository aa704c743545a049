#include "platform/WholeNumber.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    text = Trimmed(text);
    // from_chars takes a minus sign but no plus sign, and digits only: no base prefix, no
    // exponent, no group separators; nothing may follow them.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseWholeNumberIn(std::string_view text, std::int64_t min,
                                               std::int64_t max, std::string& error) {
    const std::string range =
        "is not in the range " + std::to_string(min) + " to " + std::to_string(max);
    const std::optional<std::int64_t> value = ParseWholeNumber(text);
    if (!value) {
        // Digits too many for 64 bits are a whole number all the same, far out of range.
        const std::string_view digits = Trimmed(text);
        const std::string_view magnitude = digits.substr(digits.starts_with('-') ? 1 : 0);
        const bool whole =
            !magnitude.empty() && std::all_of(magnitude.begin(), magnitude.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
        error = whole ? range : "is not a whole decimal number";
        return std::nullopt;
    }
    if (*value < min || *value > max) {
        error = range;
        return std::nullopt;
    }
    return value;
}

}  // namespace platform
