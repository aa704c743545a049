// The Telnet and COM-PORT-OPTION byte logic, by tables of bytes taken from RFC 854 and RFC 2217.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Rfc2217Codec.h"

namespace {

using Codec = platform::Rfc2217Codec;
using Bytes = std::vector<std::uint8_t>;

// Covers the three kinds of bytes sent. The greeting offers option 44 (COM-PORT-OPTION), then
// offers and asks for binary transmission (0) and suppress-go-ahead (3), in the pattern 255, verb,
// option, with 251 for WILL and 253 for DO.
TEST(Rfc2217Codec, WhatTheClientSends) {
    EXPECT_EQ(Codec::Greeting(),
              (Bytes{255, 251, 44, 255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3}));
    struct Case {
        const char* name;
        Bytes data;
        Bytes sent;
    } const data[] = {
        {"plain", {0x02, 0x1f, 0xe0}, {0x02, 0x1f, 0xe0}},
        {"IAC doubled", {0x0a, 0xff, 0x00}, {0x0a, 0xff, 0xff, 0x00}},
        {"IAC twice", {0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}},
        {"nothing", {}, {}},
    };
    for (const Case& c : data) {
        Bytes out;
        Codec::EncodeData(c.data, out);
        EXPECT_EQ(out, c.sent) << c.name;
    }
    // The rate travels as four bytes, highest first: 115200 is 0x0001c200, so 00 01 c2 00. Request
    // puts 255 250 44 and the command before the value, and 255 240 after it.
    const std::array<std::uint8_t, 4> baud = Codec::BaudRateValue(115200);
    EXPECT_EQ(Codec::Request(Codec::kSetBaudRate, baud),
              (Bytes{255, 250, 44, 1, 0x00, 0x01, 0xc2, 0x00, 255, 240}));
    // A rate picked for its two 0xff bytes. Each is doubled, so the value's four bytes become six;
    // a single 255 inside the value would be read as the start of a Telnet command.
    const std::array<std::uint8_t, 4> odd = Codec::BaudRateValue(0x00ff00ff);
    EXPECT_EQ(Codec::Request(Codec::kSetBaudRate, odd),
              (Bytes{255, 250, 44, 1, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff, 255, 240}))
        << "IAC doubled in a value";
    // A named variable is needed because the request takes its value as a pointer and a length.
    const std::uint8_t purge = Codec::kPurgeReceiveBuffer;
    EXPECT_EQ(Codec::Request(Codec::kPurgeData, {&purge, 1}),
              (Bytes{255, 250, 44, 12, 1, 255, 240}));
}

// Feeds each row's chunks to one codec and checks three results: the data left after the Telnet
// bytes are taken out, the replies owed to the server, and the state of the COM-PORT option. The
// split rows need the codec to remember a half-read command between calls. Refusals are remembered
// per direction: WILL 1 twice earns one DONT 1, and DO 1 twice earns one WONT 1.
TEST(Rfc2217Codec, WhatTheServerSends) {
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;  // fed one after another
        Bytes data;
        Bytes reply;
        Codec::ComPort comPort;
    } const cases[] = {
        {"data", {{'a', 'b'}}, {'a', 'b'}, {}, Codec::ComPort::kAsked},
        {"IAC IAC is one 0xFF", {{1, 255, 255, 2}}, {1, 255, 2}, {}, Codec::ComPort::kAsked},
        {"IAC IAC split", {{1, 255}, {255, 2}}, {1, 255, 2}, {}, Codec::ComPort::kAsked},
        {"NOP carries nothing", {{255, 241, 7, 255, 241}}, {7}, {}, Codec::ComPort::kAsked},
        {"DO COM-PORT agrees", {{255, 253, 44}}, {}, {}, Codec::ComPort::kAgreed},
        {"DONT COM-PORT refuses", {{255, 254, 44}}, {}, {}, Codec::ComPort::kRefused},
        {"answers to our own options",
         {{255, 253, 0, 255, 251, 0, 255, 251, 3}},
         {},
         {},
         Codec::ComPort::kAsked},
        {"WILL ECHO declined", {{255, 251, 1}}, {}, {255, 254, 1}, Codec::ComPort::kAsked},
        {"DO TERMINAL-TYPE declined", {{255, 253, 24}}, {}, {255, 252, 24}, Codec::ComPort::kAsked},
        {"declined once per option",
         {{255, 251, 1, 255, 251, 1, 255, 253, 1, 255, 253, 1}},
         {},
         {255, 254, 1, 255, 252, 1},
         Codec::ComPort::kAsked},
        {"subnegotiation is no data",
         {{9, 255, 250, 44, 105, 1, 255, 240, 8}},
         {9, 8},
         {},
         Codec::ComPort::kAsked},
        {"negotiation split", {{255}, {253}, {44}}, {}, {}, Codec::ComPort::kAgreed},
    };
    for (const Case& c : cases) {
        // A fresh codec for each row, since the option state and the refusals already sent last as
        // long as the object.
        Codec codec;
        Bytes data;
        Bytes reply;
        for (const Bytes& chunk : c.chunks) {
            // Data is appended to the buffer passed in, while each call returns just its own reply
            // bytes, so these are gathered here.
            const Bytes more = codec.Feed(chunk, data);
            reply.insert(reply.end(), more.begin(), more.end());
        }
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
        EXPECT_EQ(codec.ComPortState(), c.comPort) << c.name;
    }
}

// The server answers with the command's number plus 100 (101 for 1, 102 for 2, 112 for 12), and
// Answer is asked by the client's number. The test feeds several answers at once, then checks
// lookup, forgetting and replacing.
TEST(Rfc2217Codec, ServerAnswersByCommand) {
    Codec codec;
    Bytes data;
    // SET-BAUDRATE answer 115200 with a doubled IAC-free value, SET-DATASIZE 8, PURGE-DATA 1,
    // and a NOTIFY-LINESTATE (106) that is no answer.
    codec.Feed(Bytes{255, 250, 44,  101, 0,   1, 0xc2, 0,   255, 240, 255, 250, 44,   102, 8,  255,
                     240, 255, 250, 44,  112, 1, 255,  240, 255, 250, 44,  106, 0x60, 255, 240},
               data);
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(codec.Answer(Codec::kSetBaudRate));
    EXPECT_EQ(*codec.Answer(Codec::kSetBaudRate), (Bytes{0, 1, 0xc2, 0}));
    ASSERT_TRUE(codec.Answer(Codec::kSetDataSize));
    EXPECT_EQ(*codec.Answer(Codec::kSetDataSize), Bytes{8});
    ASSERT_TRUE(codec.Answer(Codec::kPurgeData));
    // No answer to this command was fed, so there is no value at all.
    EXPECT_FALSE(codec.Answer(Codec::kSetParity));
    codec.ForgetAnswer(Codec::kSetBaudRate);
    EXPECT_FALSE(codec.Answer(Codec::kSetBaudRate));

    // A value with a doubled IAC, and a later answer replacing the earlier one.
    codec.Feed(Bytes{255, 250, 44, 101, 0, 255, 255, 0, 255, 255, 255, 240, 255, 250, 44, 102, 7,
                     255, 240},
               data);
    ASSERT_TRUE(codec.Answer(Codec::kSetBaudRate));
    // Between the command byte and the closing 255 240 stand 0, 255 255, 0, 255 255, which gives
    // 0, 255, 0, 255. The last pair has to be consumed as a pair, or its second 255 would be taken
    // for the start of the end mark.
    EXPECT_EQ(*codec.Answer(Codec::kSetBaudRate), (Bytes{0, 255, 0, 255}));
    // The new 7 replaces the 8 from the first feed, although ForgetAnswer was not called for this
    // command.
    EXPECT_EQ(*codec.Answer(Codec::kSetDataSize), Bytes{7});
    EXPECT_TRUE(data.empty());
}

// An answer that is far too long must leave no value behind, not even a shortened one. The codec
// still has to look for the closing 255 240, because what follows it is data again: just "ok" may
// come out, and none of the 100000 filler bytes.
TEST(Rfc2217Codec, AnOverlongSubnegotiationIsDroppedAndParsingGoesOn) {
    Codec codec;
    Bytes data;
    Bytes bytes{255, 250, 44, 101};
    bytes.insert(bytes.end(), 100000, 7);  // never ends within any answer's length
    bytes.insert(bytes.end(), {255, 240, 'o', 'k'});
    codec.Feed(bytes, data);
    EXPECT_FALSE(codec.Answer(Codec::kSetBaudRate));
    EXPECT_EQ(data, (Bytes{'o', 'k'}));
}

}  // namespace
