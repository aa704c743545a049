// The cleaner's identity on USB: the vendor and product id of its HID interface. Device paths,
// sysfs entries and the simulator's virtual device are spelled from these.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kCleanerVendorId = 0x0B6A;
inline constexpr std::uint16_t kCleanerProductId = 0xA348;

}  // namespace platform
