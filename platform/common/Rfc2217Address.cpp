#include "platform/Rfc2217Address.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kScheme = "rfc2217://";

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Letters, digits and the marks of host names, IPv4 addresses and IPv6 zone names.
bool HostChar(char c) {
    // Bytes from 0x80 up are accepted, which lets UTF-8 host names through.
    return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::optional<Rfc2217Address> Refuse(std::string* problem, const char* why) {
    // The caller may pass null when it does not need the reason.
    if (problem) *problem = why;
    return std::nullopt;
}

}  // namespace

bool IsRfc2217Name(std::string_view name) {
    // The size test must come first: std::equal reads as many characters from the name as the
    // scheme has.
    return name.size() >= kScheme.size() &&
           std::equal(kScheme.begin(), kScheme.end(), name.begin(),
                      [](char a, char b) { return a == Lower(b); });
}

std::optional<Rfc2217Address> ParseRfc2217Address(std::string_view name, std::string* problem) {
    if (!IsRfc2217Name(name)) return Refuse(problem, "not an rfc2217://host:port address");
    name.remove_prefix(kScheme.size());
    // One closing slash is dropped; a second one would be refused as text after the port.
    if (!name.empty() && name.back() == '/') name.remove_suffix(1);

    Rfc2217Address address;
    std::string_view rest;
    if (!name.empty() && name.front() == '[') {
        const std::size_t close = name.find(']');
        if (close == std::string_view::npos) return Refuse(problem, "the IPv6 address has no ']'");
        // "[::1]:2217" gives the host ::1 without brackets and leaves ":2217" for the port check.
        const std::string_view inner = name.substr(1, close - 1);
        if (inner.empty()) return Refuse(problem, "the host is empty");
        if (!std::all_of(inner.begin(), inner.end(),
                         [](char c) { return HostChar(c) || c == ':' || c == '%'; })) {
            return Refuse(problem, "the host holds a character no address has");
        }
        address.host = std::string(inner);
        rest = name.substr(close + 1);
    } else {
        // Without brackets the first colon ends the host, so a bare "::1" is refused as having an
        // empty host. With no colon the whole name is the host and the port is reported missing.
        const std::size_t colon = name.find(':');
        const std::string_view host = name.substr(0, colon);
        if (host.empty()) return Refuse(problem, "the host is empty");
        if (!std::all_of(host.begin(), host.end(), HostChar)) {
            return Refuse(problem, "the host holds a character no host name has");
        }
        address.host = std::string(host);
        rest = colon == std::string_view::npos ? std::string_view() : name.substr(colon);
    }

    if (rest.empty() || rest.front() != ':') return Refuse(problem, "the port number is missing");
    rest.remove_prefix(1);
    if (rest.empty()) return Refuse(problem, "the port number is missing");
    const std::size_t digits =
        static_cast<std::size_t>(std::find_if_not(rest.begin(), rest.end(), Digit) - rest.begin());
    if (digits != rest.size()) return Refuse(problem, "text follows the port number");
    unsigned long value = 0;
    for (char c : rest) {
        // "70000" leaves the loop above the limit and is refused below; leading zeros do no harm,
        // so "0080" gives 80.
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535) break;  // no wrap past 16 bits, however many digits follow
    }
    if (value < 1 || value > 65535) return Refuse(problem, "the port number must be 1 to 65535");
    address.port = static_cast<std::uint16_t>(value);
    return address;
}

}  // namespace platform
