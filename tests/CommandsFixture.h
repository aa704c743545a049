// A controller window in the service layout, connected over the serial link to the simulated
// cleaner and read out, with the cleaner's received frames at hand byte for byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fixture.h"

class CommandsTest : public DialogTest {
  protected:
    using Bytes = std::vector<std::uint8_t>;

    void SetUp() override {
        StartService();
        // The serial link: its frames carry exactly the payload, unlike a padded HID report.
        // Chosen in the link choice too, since every form save takes the port from there.
        ASSERT_TRUE(host.SelectComboItem(ids::kPort, L"COM1"));
        dlg->m_strPort = L"COM1";
        ConnectAndReadOut();
    }

    std::size_t Mark() const { return cleaner.received.size(); }

    // The whole frames the cleaner received since `mark`.
    std::vector<Bytes> FramesSince(std::size_t mark) const {
        std::vector<Bytes> frames;
        for (std::size_t i = mark; i < cleaner.received.size(); ++i) {
            frames.push_back(cleaner.received[i].frame);
        }
        return frames;
    }

    // A serial command frame: count byte, command word low byte first, payload.
    static Bytes Frame(std::uint16_t word, const Bytes& payload = {}) {
        Bytes frame(payload.size() + 3);
        frame[0] = static_cast<std::uint8_t>(payload.size() + 2);
        frame[1] = static_cast<std::uint8_t>(word & 0xFF);
        frame[2] = static_cast<std::uint8_t>(word >> 8);
        std::copy(payload.begin(), payload.end(), frame.begin() + 3);
        return frame;
    }
};
