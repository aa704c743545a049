// A controller window with a link opened directly, for the exchange and connection tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Fixture.h"

using Bytes = std::vector<std::uint8_t>;

// The command word of a code: the code in the low byte, its complement in the high byte.
constexpr std::uint16_t Word(sim::Code code) {
    return static_cast<std::uint16_t>(sim::ToByte(code) | (0xFF - sim::ToByte(code)) << 8);
}

inline const char* LinkName(sim::Link link) {
    return link == sim::Link::kUsb ? "USB" : "serial";
}

class LinkTest : public DialogTest {
  protected:
    // Starts the window and opens the link to the cleaner: USB, or the cleaner's COM port.
    void Open(sim::Link link) {
        Start();
        dlg->m_strPort = link == sim::Link::kUsb ? L"USB" : serialPorts.cleanerPort;
        dlg->ConnectLink();
        ASSERT_TRUE(dlg->IsLinkOpen()) << Text(ids::kLogBox);
    }
    const Bytes& LastFrame() const { return cleaner.received.back().frame; }
    // A whole USB output report: report ID 0, the word, the payload, zeros after it (the
    // command buffer starts zeroed).
    Bytes UsbReport(std::uint16_t word, const Bytes& payload = {}) const {
        Bytes report(cleaner.usbOutReportLength, 0);
        report[1] = static_cast<std::uint8_t>(word);
        report[2] = static_cast<std::uint8_t>(word >> 8);
        std::copy(payload.begin(), payload.end(), report.begin() + 3);
        return report;
    }
    static Bytes SerialFrame(std::uint16_t word, const Bytes& payload = {}) {
        Bytes frame(payload.size() + 3);
        frame[0] = static_cast<std::uint8_t>(payload.size() + 2);
        frame[1] = static_cast<std::uint8_t>(word);
        frame[2] = static_cast<std::uint8_t>(word >> 8);
        std::copy(payload.begin(), payload.end(), frame.begin() + 3);
        return frame;
    }
    Bytes Frame(sim::Link link, std::uint16_t word, const Bytes& payload = {}) const {
        return link == sim::Link::kUsb ? UsbReport(word, payload) : SerialFrame(word, payload);
    }
    // Discards of unread input on either link.
    int Discards() const { return serialPorts.purges + hidBus.flushes; }
    int Cancels() const { return serialPorts.cancels + hidBus.cancels; }
};

// The same tests on both links.
class BothLinks : public LinkTest, public ::testing::WithParamInterface<sim::Link> {
  protected:
    void SetUp() override { Open(GetParam()); }
    sim::Link link() const { return GetParam(); }
};
