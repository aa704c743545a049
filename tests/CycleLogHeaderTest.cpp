/*
 * Checks that the log header has 25 bytes for each serial number tried: 14 for the label and its
 * space, seven for the number, cut or filled up with spaces, and four for two line ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "cyclelog/LogHeader.h"

namespace {

struct HeaderCase {
    const wchar_t* esn;
    std::string header;
};

class CycleLogHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CycleLogHeader, KeepsItsFormWhateverTheEsn) {
    const cyclelog::LogHeader header = cyclelog::MakeLogHeader(GetParam().esn);
    // Comparing whole strings also covers the length and the filling spaces.
    EXPECT_EQ(std::string(header.begin(), header.end()), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Esns, CycleLogHeader,
    ::testing::Values(HeaderCase{L"QV10042", "Serial number QV10042\r\n\r\n"},
                      HeaderCase{L"QV1004299", "Serial number QV10042\r\n\r\n"},  // first seven
                      HeaderCase{L"AB", "Serial number AB     \r\n\r\n"},
                      HeaderCase{L"", "Serial number        \r\n\r\n"},  // failed read
                      // Each character is cut to the low 8 bits of its code.
                      HeaderCase{L"\u0141\u00B0x", "Serial number A\xB0x    \r\n\r\n"}));

}  // namespace
