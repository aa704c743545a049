// The reference a cycle-log download through the program is measured against: a client with
// no window that sends the same requests and reads the same replies through the same Linux
// device code (discard, command frame, reply frame for every chunk), writes the same
// file, and does nothing else. It runs against quivelta-sim (QUIVELTA_* variables set).
//
// Prints one line: the median wall time of --downloads runs and the wire time of one run
// (10 bits a byte at 115200 baud on the serial link; one 1 ms frame a report each way on USB).
//
// usage: quivelta-bench-client --link serial|usb [--downloads N] [--log-file PATH]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MeteredDevices.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "commands/Catalogue.h"
#include "commands/Payloads.h"
#include "link/Frames.h"
#include "platform/CleanerUsbIds.h"

namespace {

// About 86.8 µs a byte, so a full frame of 65 bytes takes about 5.64 ms on the wire.
constexpr double kSerialByteUs = 10.0 * 1e6 / 115200.0;
constexpr double kUsbFrameUs = 1000.0;
constexpr std::size_t kSerialFrameLength = 65;
constexpr std::uint32_t kUsbWaitMs = 500;
constexpr std::uint32_t kSerialWriteWaitMs = 50;
constexpr std::uint32_t kSerialReadWaitMs = 150;

// One open link and its exchanges.
class Client {
  public:
    bool OpenSerial(platform::ISerialPorts& ports) {
        std::unique_ptr<platform::ISerialPort> port = ports.Open(L"\\\\.\\COM1");
        if (!port) return false;
        platform::SerialLineSettings line;
        // The current settings are read first and changed in place, so the fields not set below
        // keep the values the port reported.
        if (!port->GetLineSettings(line)) return false;
        line.BaudRate = 115200;
        line.ByteSize = 8;
        line.Parity = 0;
        line.StopBits = 0;
        line.fBinary = true;
        line.fOutxCtsFlow = false;
        line.fOutX = false;
        line.fInX = false;
        line.fDtrControl = 1;
        line.fRtsControl = 1;
        if (!port->SetLineSettings(line) || !port->SetTimeouts({0, 3, 152, 10, 10})) return false;
        m_inLength = m_outLength = kSerialFrameLength;
        // The plain pointer has to be taken before the move, which leaves `port` empty. Both
        // members are set only once the port is configured, so a failed open leaves the client
        // without a device.
        m_serial = port.get();
        m_device = std::move(port);
        return true;
    }

    bool OpenUsb(platform::IHidBus& bus) {
        if (!bus.OpenInterfaceSet(bus.GetHidGuid())) return false;
        std::wstring path;
        // Devices that don't open, don't give their attributes or have other ids are passed over.
        // The first with the cleaner's ids ends the search, even when its capabilities can't be
        // read; m_device then stays null and the open fails.
        for (unsigned i = 0; bus.EnumInterface(i, path) != platform::HidEnumResult::kNoMoreItems;
             ++i) {
            std::unique_ptr<platform::IHidDevice> device = bus.Open(path, true);
            platform::HidAttributes attributes;
            if (!device || !device->GetAttributes(attributes) ||
                attributes.VendorID != platform::kCleanerVendorId ||
                attributes.ProductID != platform::kCleanerProductId)
                continue;
            platform::HidPreparsedData preparsed;
            platform::HidCaps caps;
            if (!device->GetPreparsedData(preparsed) || !device->GetCaps(preparsed, caps)) break;
            device->FreePreparsedData(preparsed);
            m_inLength = caps.InputReportByteLength;
            m_outLength = caps.OutputReportByteLength;
            m_device = std::move(device);
            break;
        }
        bus.CloseInterfaceSet();
        return m_device != nullptr;
    }

    // Writes one command frame; the discard before it is the caller's.
    bool Send(std::uint16_t word, const std::uint8_t* payload, std::uint16_t n) {
        // A non-null m_serial selects the serial form here and in Receive. A frame that could not
        // be built (length 0) and a short write both count as failures.
        const frames::Form form = m_serial ? frames::Form::kSerial : frames::Form::kUsb;
        const std::size_t length =
            frames::BuildCommand(form, m_out.data(), m_outLength, word, payload, n);
        const std::uint32_t wait = m_serial ? kSerialWriteWaitMs : kUsbWaitMs;
        return length > 0 && m_device->Write(m_out.data(), length, wait) == length;
    }

    // Reads the reply frame to the command just written; its data is at Data().
    bool Receive(std::uint16_t expected) {
        // Clearing the buffer keeps bytes of the previous reply from passing for part of this one
        // when the read comes back short.
        std::fill(m_in.begin(), m_in.end(), std::uint8_t{0});
        const frames::Form form = m_serial ? frames::Form::kSerial : frames::Form::kUsb;
        const std::size_t length = frames::ReplyReadLength(form, expected, m_inLength);
        // As the program reads: to the end of the frame only when no length is given.
        const std::size_t count =
            m_serial && expected == 0
                ? m_serial->ReadFrame(m_in.data(), length, kSerialReadWaitMs)
                : m_device->Read(m_in.data(), length, m_serial ? kSerialReadWaitMs : kUsbWaitMs);
        // The count is capped at the length asked for before the frame is checked.
        return frames::IsValidReply(form, m_in.data(), std::min(count, length), m_inLength);
    }

    // Input left from an earlier exchange is dropped, so that a late reply to a failed try isn't
    // read as the answer to the next command.
    bool Discard() { return m_device->PurgeInput(); }
    bool Query(std::uint16_t word, std::uint16_t expected) {
        return Discard() && Send(word, nullptr, 0) && Receive(expected);
    }

    // Data starts after the frame's first byte, which is why a chunk holds one byte less than the
    // input frame: 64 on serial. The pointer leads into m_in, so the next Receive overwrites what
    // it shows.
    const std::uint8_t* Data() const { return m_in.data() + 1; }
    std::size_t ChunkCapacity() const { return m_inLength - 1; }

  private:
    std::unique_ptr<platform::IDevice> m_device;
    // Points to the object m_device owns, and stays null on USB.
    platform::ISerialPort* m_serial = nullptr;
    std::size_t m_inLength = 0;
    std::size_t m_outLength = 0;
    std::array<std::uint8_t, 1024> m_in{};
    std::array<std::uint8_t, 1024> m_out{};
};

// `exchanges` includes the failed tries. Download fills in the two counts, main the two times.
struct Run {
    double wallUs = 0;
    double wireUs = 0;
    std::size_t exchanges = 0;
    std::size_t failed = 0;
};

// The download's exchanges: ESN, record length, then every chunk of every record, each chunk
// retried until it comes.
bool Download(Client& client, int records, platform::IFileSystem& files, const std::string& path,
              Run& run) {
    // Each char is widened by itself, which carries an ASCII path over unchanged.
    std::unique_ptr<platform::IOutputFile> file =
        files.Create(std::wstring(path.begin(), path.end()));
    if (!file) return false;
    // An expected length of 0 makes a serial read go to the end of the frame. The log requests
    // below give a length instead.
    if (!client.Query(CMD_GET_ESN, 0)) return false;
    std::string header = "Serial number ";
    header.append(reinterpret_cast<const char*>(client.Data()), 7);
    header += "\r\n\r\n";
    if (!file->Write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()))
        return false;
    if (!client.Query(CMD_GET_LOG_RECORD_LEN, 2)) return false;
    // Low byte first: 0x2C, 0x01 gives 0x2C + 0x100 = 300.
    const auto recordLength = static_cast<std::uint16_t>(client.Data()[0] | client.Data()[1] << 8);
    run.exchanges = 2;
    for (int r = 0; r < records; ++r) {
        // With 64-byte chunks a record of 150 bytes is asked for as 64, 64 and 22 bytes at offsets
        // 0, 64 and 128. The offset can't pass recordLength, so it stays within 16 bits.
        for (std::uint16_t offset = 0; offset < recordLength;) {
            const auto length = static_cast<std::uint16_t>(
                std::min<std::size_t>(client.ChunkCapacity(), recordLength - offset));
            const auto request =
                commands::ChunkRequest(static_cast<std::uint16_t>(r), offset, length);
            // A retry repeats the whole exchange, discard included. The failures are counted over
            // the whole download and not per chunk: 100 are put up with, and the next one ends it.
            for (;;) {
                ++run.exchanges;
                if (client.Discard() && client.Send(CMD_GET_LOG_CHUNK, request.data(), 6) &&
                    client.Receive(length))
                    break;
                if (++run.failed > 100) return false;
            }
            const std::uint8_t* data = client.Data();
            // A zero byte ends the record's text. If it stands at index 10 of a chunk, 10 bytes
            // are written and the rest of the record isn't requested. Without one the chunk is
            // written whole and the next is fetched.
            const auto n = static_cast<std::size_t>(std::find(data, data + length, 0) - data);
            if (!file->Write(data, n)) return false;
            if (n < length) break;
            offset = static_cast<std::uint16_t>(offset + length);
        }
    }
    // The flush and close happen before the caller stops the clock, so they belong to the measured
    // wall time.
    return file->Flush() && file->Close();
}

}  // namespace

int main(int argc, char** argv) {
    bool serial = false;
    bool haveLink = false;
    int downloads = 3;
    std::string logFile = "/tmp/quivelta-bench-client.txt";
    // Options are read in pairs, so a last argument without a partner is not seen here. The parity
    // test after the loop catches it, since the program name plus whole pairs makes argc odd.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--link" && (value == "serial" || value == "usb")) {
            serial = value == "serial";
            haveLink = true;
        } else if (option == "--downloads") {
            // Text that is no number gives 0, which is raised to 1, so there is at least one run
            // to take the median of.
            downloads = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--log-file") {
            logFile = value;
        } else {
            haveLink = false;
            break;
        }
    }
    if (!haveLink || argc % 2 != 1) {
        std::fprintf(stderr,
                     "usage: quivelta-bench-client --link serial|usb [--downloads N] "
                     "[--log-file PATH]\n");
        return 2;
    }

    bench::Meter meter;
    posix::PosixSerialPorts posixPorts;
    posix::PosixHidBus posixBus;
    bench::MeteredSerialPorts ports(posixPorts, meter);
    bench::MeteredHidBus bus(posixBus, meter);
    posix::PosixFileSystem files;
    // Declared last and so destroyed first: its device goes while the ports, the bus and the meter
    // still exist.
    Client client;
    if (!(serial ? client.OpenSerial(ports) : client.OpenUsb(bus))) {
        std::fprintf(stderr, "quivelta-bench-client: no cleaner on the %s link\n",
                     serial ? "serial" : "USB");
        return 1;
    }

    // Read once, before any timing, and used for every run. The meter is cleared before each
    // download, so this exchange is not in the wire time.
    if (!client.Query(CMD_GET_RECORD_COUNT, 2)) {
        std::fprintf(stderr, "quivelta-bench-client: no record count\n");
        return 1;
    }
    const int records = client.Data()[0] | client.Data()[1] << 8;
    std::vector<Run> runs;
    for (int i = 0; i < downloads; ++i) {
        meter.Clear();
        Run run;
        const std::uint64_t start = bench::NowUs();
        if (!Download(client, records, files, logFile, run)) {
            std::fprintf(stderr, "quivelta-bench-client: the download did not complete\n");
            return 1;
        }
        // The clock is read before the transfers are added up, which keeps that work out of the
        // wall time.
        run.wallUs = static_cast<double>(bench::NowUs() - start);
        std::size_t bytes = 0;
        std::size_t reports = 0;
        for (const bench::Transfer& t : meter.Transfers()) {
            bytes += t.bytes;
            // A transfer that moved nothing, such as a read that timed out, took no report on the
            // bus.
            if (t.bytes > 0) ++reports;
        }
        // Both directions count. On serial, 130 bytes come to about 11.3 ms; on USB, one report
        // out and one in come to 2 ms.
        run.wireUs = serial ? static_cast<double>(bytes) * kSerialByteUs
                            : static_cast<double>(reports) * kUsbFrameUs;
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.wallUs < b.wallUs; });
    // For an even number of runs this is the upper of the middle two: index 2 of 4. The wire time
    // and counts printed are those of this same run, not medians of their own.
    const Run& median = runs[runs.size() / 2];
    std::printf(
        "client link=%s records=%d runs=%zu wall_us=%.0f min_us=%.0f max_us=%.0f wire_us=%.0f "
        "exchanges=%zu failed_tries=%zu\n",
        serial ? "serial" : "usb", records, runs.size(), median.wallUs, runs.front().wallUs,
        runs.back().wallUs, median.wireUs, median.exchanges, median.failed);
    return 0;
}
