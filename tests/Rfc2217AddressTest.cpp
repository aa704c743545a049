// The device server address: every form a user may type, accepted or refused with its reason.
#include <gtest/gtest.h>

#include "platform/Rfc2217Address.h"

namespace {

// Each row must parse into the expected host and port. The rows show that the scheme may be in
// capitals, that the brackets round an IPv6 address are not part of the host while a zone such as
// %eth0 is, that a leading zero in the port is ignored (03001 gives 3001), and that a single slash
// may end the address.
TEST(Rfc2217Address, AcceptedForms) {
    struct Case {
        const char* name;
        const char* host;
        std::uint16_t port;
    } const cases[] = {
        {"rfc2217://depot-server:3001", "depot-server", 3001},
        {"RFC2217://127.0.0.1:1", "127.0.0.1", 1},
        {"rfc2217://127.0.0.1:65535", "127.0.0.1", 65535},
        {"rfc2217://[::1]:2217", "::1", 2217},
        {"rfc2217://[fe80::1%eth0]:2217", "fe80::1%eth0", 2217},
        {"rfc2217://host.example:03001", "host.example", 3001},
        {"rfc2217://host:3001/", "host", 3001},
    };
    for (const Case& c : cases) {
        const std::optional<platform::Rfc2217Address> address =
            platform::ParseRfc2217Address(c.name);
        // An empty optional must end the test here, as the next two lines read through it.
        ASSERT_TRUE(address) << c.name;
        EXPECT_EQ(address->host, c.host) << c.name;
        EXPECT_EQ(address->port, c.port) << c.name;
        EXPECT_TRUE(platform::IsRfc2217Name(c.name)) << c.name;
    }
}

// Each row must give exactly one reason. The port rows cover both ends of the range and the ways a
// number can go wrong: 82537 cut to 16 bits would pass as 17001, and the twenty nines exceed even
// 64 bits. A sign is not part of the number, so +3001 and -1 are refused as text and not as a
// range error.
TEST(Rfc2217Address, RefusedFormsSayWhy) {
    struct Case {
        const char* name;
        const char* problem;
    } const cases[] = {
        {"rfc2217://127.0.0.1:82537", "the port number must be 1 to 65535"},  // not 17001
        {"rfc2217://127.0.0.1:65536", "the port number must be 1 to 65535"},
        {"rfc2217://127.0.0.1:0", "the port number must be 1 to 65535"},
        {"rfc2217://127.0.0.1:99999999999999999999", "the port number must be 1 to 65535"},
        {"rfc2217://:3001", "the host is empty"},
        {"rfc2217://[]:3001", "the host is empty"},
        {"rfc2217://", "the host is empty"},
        {"rfc2217://host", "the port number is missing"},
        {"rfc2217://host:", "the port number is missing"},
        {"rfc2217://[::1]", "the port number is missing"},
        {"rfc2217://host:3001x", "text follows the port number"},
        {"rfc2217://host:3001/extra", "text follows the port number"},
        {"rfc2217://host:+3001", "text follows the port number"},
        {"rfc2217://host:-1", "text follows the port number"},
        {"rfc2217://host:3001:4", "text follows the port number"},
        {"rfc2217://ho st:3001", "the host holds a character no host name has"},
        {"rfc2217://user@host:3001", "the host holds a character no host name has"},
        {"rfc2217://[::1:3001", "the IPv6 address has no ']'"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a reason left by an earlier row cannot satisfy this
        // one.
        std::string problem;
        EXPECT_FALSE(platform::ParseRfc2217Address(c.name, &problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        // The name check goes by the prefix and not by whether the rest parses, so it holds for
        // each refused row as well.
        EXPECT_TRUE(platform::IsRfc2217Name(c.name)) << c.name << ": still meant as remote";
    }
    // These lack the full prefix; one of them has a single slash after the colon. Parsing is
    // called without a place for the reason, which is optional.
    for (const char* other : {"COM1", "/dev/ttyUSB0", "rfc2217:/host:1", "telnet://host:1"}) {
        EXPECT_FALSE(platform::IsRfc2217Name(other)) << other;
        EXPECT_FALSE(platform::ParseRfc2217Address(other)) << other;
    }
}

}  // namespace
