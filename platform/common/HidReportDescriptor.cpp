/*
 * Works out the input, output and feature report lengths from a HID report descriptor. The parser
 * walks the items in order: global items change the current state, main items add size times count
 * bits to the total of the current report ID, and LengthOf turns the largest total of each type
 * into bytes. The caller's lengths are written only after the whole descriptor has passed.
 */
#include "platform/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

namespace {

// Item types and the tags this parser needs (HID 1.11, section 6.2.2).
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kMainFeature = 0xB;
constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;
constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint64_t kMaxReportBytes = 65534;  // one more for the ID byte fits 16 bits

// The values that a push saves and a pop restores together; they stay in force from one main item
// to the next until changed.
struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Bits per report ID of one report type.
using ReportBits = std::map<std::uint32_t, std::uint64_t>;

// Reads the data low byte first: 02 01 gives 0x0102. No data gives 0, and size is at most 4, which
// keeps the shift below 32.
std::uint32_t ItemValue(const std::uint8_t* data, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{data[i]} << (8 * i);
    return value;
}

// Takes the largest report because one length has to hold each ID's report. A type without main
// items gets length 0.
bool LengthOf(const ReportBits& bits, std::uint16_t& length) {
    std::uint64_t largest = 0;
    for (const auto& [id, count] : bits) largest = std::max(largest, count);
    if (bits.empty()) {
        length = 0;
        return true;
    }
    // Rounds up to whole bytes, and the ID byte is added even when reports are not numbered: 12
    // bits make 2 bytes and a length of 3.
    const std::uint64_t bytes = (largest + 7) / 8;
    if (bytes > kMaxReportBytes) return false;
    length = static_cast<std::uint16_t>(bytes + 1);
    return true;
}

}  // namespace

bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, HidReportLengths& lengths) {
    GlobalState state;
    std::vector<GlobalState> stack;
    ReportBits input, output, feature;
    bool numbered = false;

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t prefix = data[at];
        if (prefix == kLongItemPrefix) {
            // Long item: data size, tag, then the data. No long item is defined; skip it.
            if (size - at < 3) return false;
            const std::size_t dataSize = data[at + 1];
            // Compares with the bytes left instead of adding to the position, so the sum cannot
            // run past the end unnoticed.
            if (size - at - 3 < dataSize) return false;
            at += 3 + dataSize;
            continue;
        }
        // The two size bits code 0, 1, 2 or 4 data bytes; code 3 stands for 4.
        const std::size_t itemSize = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (size - at - 1 < itemSize) return false;
        // Prefix 0x75, for example, splits into tag 7, type 1 and one data byte: a global report
        // size.
        const unsigned type = (prefix >> 2) & 0x3;
        const unsigned tag = prefix >> 4;
        const std::uint32_t value = ItemValue(data + at + 1, itemSize);
        at += 1 + itemSize;

        if (type == kTypeMain) {
            ReportBits* bits = tag == kMainInput     ? &input
                               : tag == kMainOutput  ? &output
                               : tag == kMainFeature ? &feature
                                                     : nullptr;
            if (bits != nullptr) {
                (*bits)[state.reportId] +=
                    std::uint64_t{state.reportSize} * std::uint64_t{state.reportCount};
                // Checked after each addition: the earlier total is then small enough that adding
                // a product of two 32-bit values cannot wrap 64 bits.
                if ((*bits)[state.reportId] > kMaxReportBytes * 8) return false;
            }
        } else if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalReportSize:
                    state.reportSize = value;
                    break;
                case kGlobalReportCount:
                    state.reportCount = value;
                    break;
                case kGlobalReportId:
                    // HID reserves report ID 0, and the state uses it for reports without a
                    // number.
                    if (value == 0) return false;
                    state.reportId = value;
                    numbered = true;
                    break;
                case kGlobalPush:
                    stack.push_back(state);
                    break;
                case kGlobalPop:
                    // A pop without a matching push makes the descriptor invalid.
                    if (stack.empty()) return false;
                    state = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        }
    }

    HidReportLengths result;
    result.numbered = numbered;
    if (!LengthOf(input, result.input) || !LengthOf(output, result.output) ||
        !LengthOf(feature, result.feature)) {
        return false;
    }
    lengths = result;
    return true;
}

}  // namespace platform
