/*
 * Filters the simulated cleaner's received commands by code and renders those kept as hex text, in
 * the order they were recorded.
 */
#include "CliFixture.h"

#include <cstdio>
#include <set>

std::vector<std::string> CliTest::Writes() const {
    static const std::set<std::uint8_t> kWriteCodes = {0x08, 0x25, 0x04, 0x0F, 0x15,
                                                       0x23, 0x02, 0x27, 0x2C, 0x0B};
    std::vector<std::string> writes;
    for (const sim::ReceivedCommand& command : cleaner.received) {
        if (kWriteCodes.count(command.code) == 0) continue;
        // Four bytes fit the longest piece, a space, two digits and the terminating null; code
        // 0x25 with payload 0x0A becomes "25 0a".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", command.code);
        std::string line = hex;
        for (std::uint8_t byte : command.payload) {
            std::snprintf(hex, sizeof hex, " %02x", byte);
            line += hex;
        }
        writes.push_back(line);
    }
    return writes;
}
