// The fuzz targets, one per place where outside input enters the program. Each takes any bytes
// and checks what must hold for them; a crash, a sanitizer report or a failed check is a finding.
// libFuzzer runs them (LibFuzzerMain.cpp); the corpus replay of the test build runs them over
// the committed inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using TargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

// Reply frames of both link forms through Query, QueryText and the operations that decode them.
void ReplyFrames(const std::uint8_t* data, std::size_t size);
// The display text for every display length 1 to 255, alone and through the display refresh.
void DisplayText(const std::uint8_t* data, std::size_t size);
// The HID report-descriptor parser.
void ReportDescriptor(const std::uint8_t* data, std::size_t size);
// The form's number parsing, alone and through a whole form save.
void FormNumbers(const std::uint8_t* data, std::size_t size);
// The cycle-log download against a cleaner that sends any chunks.
void LogChunks(const std::uint8_t* data, std::size_t size);
// The command line's settings-file reader, its number parse and its ESN encoding.
void SettingsFile(const std::uint8_t* data, std::size_t size);
// What a device server sends (Telnet, COM-PORT-OPTION) and the IAC doubling of data.
void Rfc2217Stream(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;
    TargetFunction run;
};

inline constexpr Target kTargets[] = {
    {"reply_frames", ReplyFrames},
    {"display_text", DisplayText},
    {"report_descriptor", ReportDescriptor},
    {"form_numbers", FormNumbers},
    {"log_chunks", LogChunks},
    {"settings_file", SettingsFile},
    {"rfc2217_stream", Rfc2217Stream},
};

// The target of that name; null when there is none.
constexpr TargetFunction FindTarget(std::string_view name) {
    for (const Target& target : kTargets)
        if (name == target.name) return target.run;
    return nullptr;
}

}  // namespace fuzz
