#include "ScriptedDevices.h"

#include <algorithm>
#include <cstring>

#include "platform/CleanerUsbIds.h"

namespace fuzz {

namespace {

constexpr const wchar_t* kCleanerPath = L"\\\\?\\hid#fuzz-cleaner";

// The transfers of either link. On USB each read takes one whole frame, cut to the read length.
// On the serial link the frames join one byte stream: bytes a read leaves behind wait for the
// next read unless input is discarded first. A frame answering a write arrives after the
// discard that comes before the next read, as the cleaner's reply does.
template <typename Base>
class ScriptedDevice : public Base {
  public:
    ScriptedDevice(testhost::VirtualClock& clock, ReplyScript& script, bool byteStream)
        : m_clock(clock), m_script(script), m_byteStream(byteStream) {
        ++m_script.openHandles;
    }
    ~ScriptedDevice() override { --m_script.openHandles; }
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    bool PurgeInput() override {
        if (m_script.gone) return false;
        m_arrived.clear();
        return true;
    }

    std::size_t Write(const std::uint8_t* data, std::size_t length, std::uint32_t) override {
        if (m_script.gone) return 0;
        m_script.written.emplace_back(data, data + length);
        if (m_script.onWrite) {
            if (std::optional<Bytes> reply = m_script.onWrite(data, length))
                m_answers.push_back(std::move(*reply));
        }
        if (m_script.shortWrites > 0) {
            --m_script.shortWrites;
            return length > 0 ? length - 1 : 0;
        }
        return length;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t length,
                     std::uint32_t pendingWaitMs) override {
        return Receive(buffer, length, pendingWaitMs, false);
    }

    void CancelIo() override {}

  protected:
    // One read takes the next scripted frame. On the byte stream a frame read stops at the end
    // of the frame its count byte announces and leaves the bytes after it unread.
    std::size_t Receive(std::uint8_t* buffer, std::size_t length, std::uint32_t pendingWaitMs,
                        bool frameRead) {
        m_script.lastRead.clear();
        if (m_script.gone || length == 0) return 0;
        Bytes frame;
        const bool sent = NextFrame(frame);
        std::size_t wanted = length;
        std::size_t count = 0;
        if (!m_byteStream) {
            count = std::min(length, frame.size());
            std::copy_n(frame.begin(), count, buffer);
        } else {
            m_arrived.insert(m_arrived.end(), frame.begin(), frame.end());
            if (frameRead && !m_arrived.empty())
                wanted = platform::SerialFrameTarget(m_arrived.data(), m_arrived.size(), length);
            count = std::min(wanted, m_arrived.size());
            std::copy_n(m_arrived.begin(), count, buffer);
            m_arrived.erase(m_arrived.begin(), m_arrived.begin() + static_cast<long>(count));
        }
        // A read that ends short has waited for the rest until its time ran out.
        if (!sent || count < wanted) m_clock.Advance(pendingWaitMs);
        m_script.lastRead.assign(buffer, buffer + count);
        return count;
    }

  private:
    bool NextFrame(Bytes& frame) {
        std::deque<Bytes>& source = !m_answers.empty() ? m_answers : m_script.replies;
        if (source.empty()) return false;
        frame = std::move(source.front());
        source.pop_front();
        return true;
    }

    testhost::VirtualClock& m_clock;
    ReplyScript& m_script;
    bool m_byteStream;
    std::deque<Bytes> m_answers;  // frames answering this handle's writes
    Bytes m_arrived;              // serial bytes received and not yet read
};

class ScriptedHidDevice final : public ScriptedDevice<platform::IHidDevice> {
  public:
    ScriptedHidDevice(testhost::VirtualClock& clock, ReplyScript& script, platform::HidCaps caps)
        : ScriptedDevice(clock, script, false), m_caps(caps) {}

    bool GetAttributes(platform::HidAttributes& attributes) override {
        attributes.VendorID = platform::kCleanerVendorId;
        attributes.ProductID = platform::kCleanerProductId;
        return true;
    }
    bool GetPreparsedData(platform::HidPreparsedData& data) override {
        data.token = 1;
        return true;
    }
    bool GetCaps(const platform::HidPreparsedData&, platform::HidCaps& caps) override {
        caps = m_caps;
        return true;
    }
    bool FreePreparsedData(platform::HidPreparsedData&) override { return true; }

  private:
    platform::HidCaps m_caps;
};

class ScriptedSerialPort final : public ScriptedDevice<platform::ISerialPort> {
  public:
    using ScriptedDevice::ScriptedDevice;

    std::size_t ReadFrame(std::uint8_t* buffer, std::size_t length,
                          std::uint32_t pendingWaitMs) override {
        return Receive(buffer, length, pendingWaitMs, true);
    }

    bool GetLineSettings(platform::SerialLineSettings& settings) override {
        settings = m_line;
        return true;
    }
    bool SetLineSettings(const platform::SerialLineSettings& settings) override {
        m_line = settings;
        return true;
    }
    bool GetTimeouts(platform::SerialTimeouts& timeouts) override {
        timeouts = m_timeouts;
        return true;
    }
    bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
        m_timeouts = timeouts;
        return true;
    }

  private:
    platform::SerialLineSettings m_line;
    platform::SerialTimeouts m_timeouts;
};

}  // namespace

Bytes SerialFrame(const Bytes& data) {
    const std::size_t n = std::min<std::size_t>(data.size(), 255);
    // Sized once and filled in place: growing a one-byte vector by insert() sends GCC 12's
    // array-bounds analysis down the reallocation path, where it reports a false overrun.
    Bytes frame(n + 1);
    frame[0] = static_cast<std::uint8_t>(n);
    std::copy_n(data.begin(), n, frame.begin() + 1);
    return frame;
}

Bytes UsbReport(const Bytes& data, std::size_t reportLength) {
    Bytes report(reportLength, 0);
    if (reportLength > 1)
        std::copy_n(data.begin(), std::min(data.size(), reportLength - 1), report.begin() + 1);
    return report;
}

platform::HidEnumResult ScriptedHidBus::EnumInterface(unsigned index, std::wstring& devicePath) {
    if (index > 0) return platform::HidEnumResult::kNoMoreItems;
    devicePath = kCleanerPath;
    return platform::HidEnumResult::kOk;
}

std::unique_ptr<platform::IHidDevice> ScriptedHidBus::Open(const std::wstring& devicePath, bool) {
    if (devicePath != kCleanerPath || m_script.gone) return nullptr;
    return std::make_unique<ScriptedHidDevice>(m_clock, m_script, caps);
}

std::unique_ptr<platform::ISerialPort> ScriptedSerialPorts::Open(const std::wstring&) {
    if (m_script.gone) return nullptr;
    return std::make_unique<ScriptedSerialPort>(m_clock, m_script, true);
}

}  // namespace fuzz
