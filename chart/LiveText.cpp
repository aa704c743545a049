/*
 * Reads a value text such as "-2.5 V" or "3, 4 Hz" into one or two numbers, or into none at all if
 * some part is not understood. The helpers take what they recognise off the front of one shared
 * view, so the order of their calls is the accepted form: a number, an optional comma and second
 * number, an optional unit.
 */
#include "chart/LiveText.h"

#include <array>

namespace chart {

namespace {

constexpr std::array<std::wstring_view, 7> kUnits = {L"C", L"F", L"V", L"A", L"mA", L"Hz", L"deg"};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\0';
}

void SkipBlanks(std::wstring_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// A signed decimal number at the start of `text`, taken off it.
std::optional<double> TakeNumber(std::wstring_view& text) {
    // Works on a copy, so a failed read leaves the caller's text whole, sign included.
    std::wstring_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest.front() == L'-' || rest.front() == L'+')) {
        negative = rest.front() == L'-';
        rest.remove_prefix(1);
    }
    double value = 0;
    int digits = 0;
    while (!rest.empty() && IsDigit(rest.front())) {
        value = value * 10 + (rest.front() - L'0');
        rest.remove_prefix(1);
        ++digits;
    }
    if (!rest.empty() && rest.front() == L'.') {
        rest.remove_prefix(1);
        double scale = 0.1;
        while (!rest.empty() && IsDigit(rest.front())) {
            value += (rest.front() - L'0') * scale;
            scale /= 10;
            rest.remove_prefix(1);
            ++digits;
        }
    }
    // Digits on both sides of the point count, so "5." and ".5" pass while "-" and "." do not.
    if (digits == 0 || digits > 15) return std::nullopt;
    text = rest;
    return negative ? -value : value;
}

bool IsUnit(std::wstring_view text) {
    // A degree sign as the cleaner's code page and Unicode write it, or the display's 0xDF.
    if (!text.empty() &&
        (text.front() == L'\u00B0' || text.front() == L'\u00BA' || text.front() == L'\u00DF')) {
        text.remove_prefix(1);
        SkipBlanks(text);
    }
    // A bare number passes, and so does a degree sign alone.
    if (text.empty() || text == L"%") return true;
    for (std::wstring_view unit : kUnits) {
        if (text == unit) return true;
    }
    return false;
}

}  // namespace

std::optional<Reading> ParseLiveText(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    SkipBlanks(text);
    Reading reading;
    const std::optional<double> first = TakeNumber(text);
    if (!first) return std::nullopt;
    reading.first = *first;
    SkipBlanks(text);
    if (!text.empty() && text.front() == L',') {
        text.remove_prefix(1);
        SkipBlanks(text);
        // A comma parts two numbers and is no decimal sign: "1,5 V" gives 1 and 5, not 1.5.
        reading.second = TakeNumber(text);
        if (!reading.second) return std::nullopt;
        SkipBlanks(text);
    }
    // Whatever is left must be a unit, so "12 34" gives nothing rather than 12.
    if (!IsUnit(text)) return std::nullopt;
    return reading;
}

}  // namespace chart
