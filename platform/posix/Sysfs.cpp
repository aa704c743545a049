/*
 * Finds hidraw nodes under a sysfs root and reads what identifies the HID device behind each.
 * ListHidrawNodes gives the node names, UeventPath and ReportDescriptorPath turn a name into a
 * file path, ReadSmallFile loads such a file, and ParseHidId takes the ids out of the uevent text.
 * Nothing is kept between calls: the roots come in as an argument, so one lookup should use the
 * same DeviceRoots from listing to path. Failures come back as false or an empty optional.
 */
#include "Sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "UniqueFd.h"

namespace posix {

namespace {

constexpr std::string_view kHidrawPrefix = "hidraw";

// All that follows the prefix must be digits: "hidraw12" gives 12, while "hidraw" and "hidraw1a"
// give nothing.
std::optional<unsigned> NodeNumber(std::string_view name) {
    if (name.substr(0, kHidrawPrefix.size()) != kHidrawPrefix) return std::nullopt;
    name.remove_prefix(kHidrawPrefix.size());
    // Six digits at most keep the number within 999999, so the sum below cannot overflow.
    if (name.empty() || name.size() > 6) return std::nullopt;
    unsigned number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
    // Eight hexadecimal digits fill 32 bits exactly; a ninth would push the first ones out.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

DeviceRoots RootsFromEnvironment() {
    return {FromEnvironment("QUIVELTA_SYSFS_ROOT", "/sys"),
            FromEnvironment("QUIVELTA_DEV_ROOT", "/dev")};
}

bool ListHidrawNodes(const DeviceRoots& roots, std::vector<std::string>& names) {
    names.clear();
    DIR* directory = ::opendir((roots.sysfs + "/class/hidraw").c_str());
    if (directory == nullptr) return errno == ENOENT;  // no hidraw driver loaded: no devices
    std::vector<std::pair<unsigned, std::string>> found;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::optional<unsigned> number = NodeNumber(entry->d_name)) {
            found.emplace_back(*number, entry->d_name);
        }
    }
    ::closedir(directory);
    // The number is compared first, so hidraw2 comes before hidraw10; sorted as text they would
    // change places.
    std::sort(found.begin(), found.end());
    for (auto& [number, name] : found) names.push_back(std::move(name));
    return true;
}

// The first HID_ID line decides: if it is malformed the answer is false, even if a good one
// follows. The ids are written only after the whole line has passed, so a failure leaves
// `attributes` as it was.
bool ParseHidId(std::string_view uevent, platform::HidAttributes& attributes) {
    constexpr std::string_view kKey = "HID_ID=";
    std::size_t start = 0;
    while (start < uevent.size()) {
        std::size_t end = uevent.find('\n', start);
        if (end == std::string_view::npos) end = uevent.size();
        std::string_view line = uevent.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        // bus:vendor:product, each in hexadecimal.
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) return false;
        const auto vendor = ParseHex(line.substr(first + 1, second - first - 1));
        const auto product = ParseHex(line.substr(second + 1));
        // The bus must be hexadecimal but is not kept. Ids come padded to eight digits: "00000B6A"
        // gives 0x0B6A, and a value above 0xFFFF is refused rather than cut to 16 bits.
        if (!ParseHex(line.substr(0, first)) || !vendor || !product || *vendor > 0xFFFF ||
            *product > 0xFFFF) {
            return false;
        }
        attributes.VendorID = static_cast<std::uint16_t>(*vendor);
        attributes.ProductID = static_cast<std::uint16_t>(*product);
        return true;
    }
    return false;
}

std::string UeventPath(const DeviceRoots& roots, const std::string& node) {
    return roots.sysfs + "/class/hidraw/" + node + "/device/uevent";
}

std::string ReportDescriptorPath(const DeviceRoots& roots, const std::string& node) {
    return roots.sysfs + "/class/hidraw/" + node + "/device/report_descriptor";
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) return std::nullopt;
    std::string contents;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        contents.append(chunk, static_cast<std::size_t>(got));
        // A file over the limit gives nothing rather than its beginning; one of exactly `limit`
        // bytes is accepted.
        if (contents.size() > limit) return std::nullopt;
    }
    return contents;
}

}  // namespace posix
