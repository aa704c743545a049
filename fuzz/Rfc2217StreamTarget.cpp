// What a device server sends, of any content and cut into any chunks, through the Telnet and
// COM-PORT-OPTION parse; and data of any content through the IAC doubling and back.
#include <algorithm>
#include <vector>

#include "Check.h"
#include "Targets.h"
#include "platform/Rfc2217Codec.h"

namespace fuzz {

void Rfc2217Stream(const std::uint8_t* data, std::size_t size) {
    using Codec = platform::Rfc2217Codec;
    if (size == 0) return;
    // The first byte sets the chunk length, so that a state split across chunks is reached.
    const std::size_t chunk = std::size_t{data[0]} % 16 + 1;
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    Codec codec;
    std::vector<std::uint8_t> received;
    std::size_t replies = 0;
    for (std::size_t at = 0; at < length; at += chunk) {
        const std::size_t n = std::min(chunk, length - at);
        const std::vector<std::uint8_t> reply = codec.Feed({stream + at, n}, received);
        replies += reply.size();
        // A reply declines an option: IAC DONT or WONT and the option, nothing else.
        for (std::size_t i = 0; i < reply.size(); i += 3) {
            FUZZ_CHECK(i + 2 < reply.size() && reply[i] == Codec::kIac &&
                       (reply[i + 1] == Codec::kDont || reply[i + 1] == Codec::kWont));
        }
    }
    // Data never outgrows what came; each option is declined at most once each way.
    FUZZ_CHECK(received.size() <= length);
    FUZZ_CHECK(replies <= 2 * 256 * 3);
    for (std::uint8_t command = 0; command <= Codec::kPurgeData; ++command) {
        const auto& answer = codec.Answer(command);
        FUZZ_CHECK(!answer || answer->size() <= Codec::kMaxAnswer);
    }

    // Data sent with IAC doubled comes back as it was, in any chunks, with no reply.
    std::vector<std::uint8_t> sent;
    Codec::EncodeData({stream, length}, sent);
    Codec back;
    std::vector<std::uint8_t> again;
    for (std::size_t at = 0; at < sent.size(); at += chunk) {
        const std::size_t n = std::min(chunk, sent.size() - at);
        FUZZ_CHECK(back.Feed({sent.data() + at, n}, again).empty());
    }
    FUZZ_CHECK(again == std::vector<std::uint8_t>(stream, stream + length));
}

}  // namespace fuzz
