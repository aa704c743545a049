// The address of a COM port behind a serial device server: "rfc2217://host:port", the host a
// name, an IPv4 address or an IPv6 address in brackets. Parsed here once for every user (the
// command line, the Linux serial ports).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Rfc2217Address {
    std::string host;  // without the brackets of an IPv6 address
    std::uint16_t port = 0;
};

// True when `name` begins with "rfc2217://" (letter case ignored), whether or not the rest is a
// valid address: such a name is meant as a remote port and is never anything else.
bool IsRfc2217Name(std::string_view name);

// The address in `name`; empty when it is none, with what is wrong in `problem` (e.g. "the port
// number must be 1 to 65535"). A missing or empty host, a missing port, a port outside 1 to
// 65535 and any text after the port (but one closing "/") are refused.
std::optional<Rfc2217Address> ParseRfc2217Address(std::string_view name,
                                                  std::string* problem = nullptr);

}  // namespace platform
