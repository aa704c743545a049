/*
 * Plays the cleaner's end of the protocol on two links that share one set of settings, records and
 * menu state. SerialWrite() cuts frames out of a byte stream, while UsbWrite() takes one report as
 * one command. Both then look for an injected fault, log the frame, let Handle() carry the command
 * out and have AddReply() and Shape() build what goes back. The fault is taken before the command
 * runs because two kinds of fault lose the frame altogether; the others alter only the reply, so
 * the command still has its effect. Key commands go through PressKey(), and DisplayText() renders
 * the resulting page.
 */
#include "sim/Cleaner.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

// Line-1 column where the value of an edit page starts; the cursor stands there.
constexpr int kValueColumn = 7;
// Page 0 is the home page; pages 1 to 3 edit time, temperature and power.
constexpr int kPages = 4;

// Reads a little-endian value at offset `at`, so bytes 34 12 give 0x1234. A byte past the end
// counts as zero, which lets Handle() pass short payloads without checking them first.
std::uint16_t U16(const std::uint8_t* p, std::size_t n, std::size_t at) {
    const std::uint8_t lo = at < n ? p[at] : 0;
    const std::uint8_t hi = at + 1 < n ? p[at + 1] : 0;
    return static_cast<std::uint16_t>(lo | hi << 8);
}

// The upper half is widened before the shift; a 16-bit value would be promoted to int, and
// shifting it by 16 could reach the sign bit.
std::uint32_t U32(const std::uint8_t* p, std::size_t n) {
    return U16(p, n, 0) | static_cast<std::uint32_t>(U16(p, n, 2)) << 16;
}

// Low byte first: interface version 0x0203 is sent as 03 02.
std::vector<std::uint8_t> Le16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// Low byte first: 7260 seconds, 0x1C5C, is sent as 5C 1C 00 00.
std::vector<std::uint8_t> Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A text answer: the characters and a closing zero byte.
std::vector<std::uint8_t> Text(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Formats must use integer conversions and at most four of them; surplus arguments are ignored.
// Results longer than 95 characters are cut.
std::string Format(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

}  // namespace

// `settings` is declared before `flash` and `defaults`, so it already holds its initial values
// when they copy it. Three records are the fewest that include one filling its whole slot.
Cleaner::Cleaner() : flash(settings), defaults(settings) {
    MakeRecords(3);
}

std::optional<std::vector<std::uint8_t>> Cleaner::Handle(std::uint8_t code,
                                                         const std::uint8_t* payload,
                                                         std::size_t n) {
    // A null payload is treated as empty, whatever length came with it, so the readers below never
    // dereference it.
    if (payload == nullptr) n = 0;
    Settings& s = settings;
    switch (static_cast<Code>(code)) {
        case Code::kGetInterfaceVersion:
            return Le16(interfaceVersion);
        case Code::kSetHsLimit:
            s.hsLimit = U16(payload, n, 0);
            break;
        case Code::kGetHsLimit:
            return Le16(s.hsLimit);
        case Code::kSetEmptyFreq:
            s.emptyFreq = U16(payload, n, 0);
            break;
        case Code::kGetEmptyFreq:
            return Le16(s.emptyFreq);
        case Code::kReboot:
            // Set commands that were not followed by a save are lost here. The log, the clock, the
            // injected faults and the menu values for time, temperature and power survive a
            // reboot.
            settings = flash;
            m_running = false;
            m_service = false;
            m_page = 0;
            m_editing = false;
            ++reboots;
            break;
        case Code::kGetEsn:
            return Text(s.esn);
        case Code::kSetEsn: {
            // The text ends at the first zero byte or after 8 bytes, whichever comes first, so
            // both padded and unpadded payloads work.
            const std::size_t len = std::min<std::size_t>(n, 8);
            const auto* end = std::find(payload, payload + len, std::uint8_t{0});
            s.esn.assign(payload, end);
            break;
        }
        case Code::kSetClock: {
            // Built in a zeroed array and then stored whole, so a short payload leaves zeros and
            // not bytes of the previous clock.
            std::array<std::uint8_t, 8> c{};
            std::copy_n(payload, std::min<std::size_t>(n, c.size()), c.begin());
            clock = c;
            break;
        }
        case Code::kGetLogChunk:
            return ReadChunk(payload, n);
        case Code::kSaveToFlash:
            flash = settings;
            break;
        case Code::kEnterService:
            m_service = true;
            break;
        case Code::kExitService:
            m_service = false;
            break;
        case Code::kGetPowerCal:
            return Le16(s.powerCal);
        case Code::kSetPowerCal:
            s.powerCal = U16(payload, n, 0);
            break;
        case Code::kKeyPlus:
        case Code::kKeyMinus:
        case Code::kKeyRight:
        case Code::kKeyLeft:
            // The key is applied first, so the answer already shows the page or value it led to.
            PressKey(static_cast<Code>(code));
            return DisplayText();
        case Code::kGetTempCal:
            return Le16(s.tempCal);
        case Code::kSetTempCal:
            s.tempCal = U16(payload, n, 0);
            break;
        case Code::kGetPcbTemp:
            return Text(live.pcbTemp);
        case Code::kGetTankTemp:
            return Text(live.tankTemp);
        case Code::kRun:
            m_running = true;
            break;
        case Code::kStop:
            m_running = false;
            break;
        case Code::kClearLog:
            records.clear();
            // Without this an override would keep reporting records after the log was emptied.
            recordCountOverride.reset();
            break;
        case Code::kGetPreregVolts:
            return Text(live.preregVolts);
        case Code::kGetPhase:
            return Text(live.phase);
        case Code::kGetCurrent:
            return Text(live.current);
        case Code::kGetFrequency:
            return Text(live.frequency);
        case Code::kGetRecordCount:
            return Le16(RecordCount());
        case Code::kGetFirmware:
            return Text(firmware);
        case Code::kResetDefaults:
            // Changes the working copy only; a reboot brings the flash values back unless a save
            // comes in between.
            settings = defaults;
            break;
        case Code::kGetRunTime:
            return Le32(s.runTimeSeconds);
        case Code::kSetRunTime:
            s.runTimeSeconds = U32(payload, n);
            break;
        case Code::kGetModel:
            return std::vector<std::uint8_t>{s.model};
        case Code::kSetModel:
            s.model = n > 0 ? payload[0] : 0;
            break;
        case Code::kGetFirstDate:
            return Le16(s.firstDay);
        case Code::kSetFirstDate:
            s.firstDay = U16(payload, n, 0);
            break;
        case Code::kGetDisplay:
            return DisplayText();
        case Code::kGetDisplayLen:
            return std::vector<std::uint8_t>{displayLength};
        case Code::kGetLogRecordLen:
            return Le16(recordLength);
        case Code::kKeyShiftLeft:
            lastShiftLeftPayload.assign(payload, payload + std::min<std::size_t>(n, 2));
            PressKey(Code::kKeyShiftLeft);
            return DisplayText();
        case Code::kSetUpperFreq:
            s.upperFreq = U16(payload, n, 0);
            break;
        case Code::kGetUpperFreq:
            return Le16(s.upperFreq);
    }
    // Reached by commands that only act and by unknown codes. No value means no reply, which
    // differs from an empty text: that is still answered with its zero byte.
    return std::nullopt;
}

WriteResult Cleaner::SerialWrite(const std::uint8_t* data, std::size_t n) {
    WriteResult result;
    if (!m_present) return result;
    result.accepted = n;
    // Bytes left over from earlier writes stay in front, so a frame may arrive in several pieces.
    m_serialPending.insert(m_serialPending.end(), data, data + n);
    // Cut frames by their count byte; a count below 2 or a code whose complement does not
    // follow is noise, skipped a byte at a time until a frame lines up again.
    while (!m_serialPending.empty()) {
        // The count covers the code, its complement and the payload but not itself, so a frame
        // takes count + 1 bytes. The shortest is 02 20 DF, which asks for the firmware text.
        const std::size_t count = m_serialPending[0];
        if (count < 2) {
            m_serialPending.erase(m_serialPending.begin());
            continue;
        }
        // Incomplete frame: keep the bytes for the next write. From here on at least three bytes
        // are present, so reading the code and complement is within bounds.
        if (m_serialPending.size() < count + 1) break;
        const std::uint8_t code = m_serialPending[1];
        if (m_serialPending[2] != static_cast<std::uint8_t>(~code)) {
            m_serialPending.erase(m_serialPending.begin());
            continue;
        }
        std::vector<std::uint8_t> frame(m_serialPending.begin(),
                                        m_serialPending.begin() + static_cast<long>(count + 1));
        // The frame was copied first because this erase removes its bytes; taking it out now lets
        // the loop go on with whatever follows in the same write.
        m_serialPending.erase(m_serialPending.begin(),
                              m_serialPending.begin() + static_cast<long>(count + 1));
        // Noise never gets this far, so only well-formed frames use up a fault's count.
        const std::optional<TakenFault> taken = TakeFault(code);
        const std::optional<Fault> fault =
            taken ? std::optional<Fault>(taken->fault) : std::nullopt;
        // Both faults end the whole write: later frames and unfinished bytes are dropped, as are
        // replies already collected. Frames handled earlier in this write keep their effect and
        // their log entry, while the faulty one is neither logged nor carried out.
        if (fault == Fault::kPartialWrite || fault == Fault::kDisappear) {
            m_serialPending.clear();
            result.replies.clear();
            result.accepted = fault == Fault::kPartialWrite && n > 0 ? n - 1 : 0;
            if (fault == Fault::kDisappear) Disappear();
            return result;
        }
        received.push_back({Link::kSerial, code, frame[2],
                            std::vector<std::uint8_t>(frame.begin() + 3, frame.end()), frame});
        // Handle() runs before the fault shapes the reply, so even with kNoReply a set command
        // changes the settings.
        AddReply(result, Handle(code, frame.data() + 3, frame.size() - 3), taken, Link::kSerial);
    }
    return result;
}

WriteResult Cleaner::UsbWrite(const std::uint8_t* report, std::size_t n) {
    WriteResult result;
    if (!m_present) return result;
    result.accepted = n;
    // A report too short to hold a command, or with a code whose complement does not follow,
    // is taken and ignored.
    if (n < 3 || report[2] != static_cast<std::uint8_t>(~report[1])) return result;
    const std::uint8_t code = report[1];
    const std::optional<TakenFault> taken = TakeFault(code);
    const std::optional<Fault> fault = taken ? std::optional<Fault>(taken->fault) : std::nullopt;
    // The length check above guarantees n is at least 3, so the subtraction cannot wrap. The
    // command is not logged or carried out.
    if (fault == Fault::kPartialWrite) {
        result.accepted = n - 1;
        return result;
    }
    if (fault == Fault::kDisappear) {
        result.accepted = 0;
        Disappear();
        return result;
    }
    // Everything after the complement counts as payload, including any padding the host added to
    // fill the report.
    received.push_back({Link::kUsb, code, report[2],
                        std::vector<std::uint8_t>(report + 3, report + n),
                        std::vector<std::uint8_t>(report, report + n)});
    AddReply(result, Handle(code, report + 3, n - 3), taken, Link::kUsb);
    return result;
}

// Laid out like a USB reply: byte 0 stays zero and the display text starts at byte 1, cut if the
// report is too short. With the initial lengths, 34 text bytes fit in the 64 available.
std::vector<std::uint8_t> Cleaner::UnsolicitedReport() const {
    std::vector<std::uint8_t> report(usbInReportLength, 0);
    const std::vector<std::uint8_t> text = DisplayText();
    if (report.size() > 1)
        std::copy_n(text.begin(), std::min(text.size(), report.size() - 1), report.begin() + 1);
    return report;
}

// A rule without a code matches every command. Rules are kept in the order they were injected, and
// TakeFault() uses the first match.
void Cleaner::InjectFault(Fault fault, int commands, std::uint32_t delayMs) {
    m_faults.push_back({fault, std::nullopt, commands, delayMs});
}

void Cleaner::InjectFaultFor(Fault fault, Code code, int commands, std::uint32_t delayMs) {
    m_faults.push_back({fault, code, commands, delayMs});
}

void Cleaner::ClearFaults() {
    m_faults.clear();
}

void Cleaner::Reattach() {
    m_present = true;
}

// The number changes on leaving, not on return, so a handle that remembered the old one can still
// be told apart after Reattach().
void Cleaner::Disappear() {
    m_present = false;
    ++m_attachment;
}

// Picks the oldest rule that fits and charges one command to it, so an earlier rule for all codes
// hides a later one for a single code until it runs out.
std::optional<Cleaner::TakenFault> Cleaner::TakeFault(std::uint8_t code) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->code && ToByte(*it->code) != code) continue;
        // Copied before the rule may be erased, since erasing invalidates the iterator.
        const TakenFault taken{it->fault, it->delayMs};
        // Only a positive count is used up: 2 goes to 1, then to 0 and the rule is removed, while
        // -1 stays untouched.
        if (it->remaining > 0 && --it->remaining == 0) m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

void Cleaner::AddReply(WriteResult& result, std::optional<std::vector<std::uint8_t>> data,
                       std::optional<TakenFault> fault, Link link) {
    const std::optional<Transmission> t = Shape(std::move(data), fault, link);
    if (!t) return;
    result.replies.push_back(*t);
    if (fault && fault->fault == Fault::kDoubleReply) {
        Transmission copy = *t;
        // The copy's delay is counted from the command, like the first one's: with 2 ms of
        // processing and a gap of 50, the replies leave at 2 and 52 ms.
        copy.delayMs += fault->delayMs;
        result.replies.push_back(std::move(copy));
    }
}

std::optional<Transmission> Cleaner::Shape(std::optional<std::vector<std::uint8_t>> data,
                                           std::optional<TakenFault> taken, Link link) {
    const std::optional<Fault> fault = taken ? std::optional<Fault>(taken->fault) : std::nullopt;
    Transmission t;
    t.delayMs = processingMs;
    // Tested before the data, so noise also follows commands that normally answer nothing.
    if (fault == Fault::kGarbage) {
        // Noise whose first byte never matches its length, so that a serial host sees it as
        // inconsistent; on USB a full report of noise is a valid frame with nonsense in it.
        const std::size_t length = link == Link::kUsb ? usbInReportLength : 9;
        t.bytes = Noise(length);
        // A count of 9 with only 8 bytes behind it can never be a complete frame.
        if (link == Link::kSerial) t.bytes[0] = static_cast<std::uint8_t>(length);
        return t;
    }
    if (!data || fault == Fault::kNoReply) return std::nullopt;
    if (link == Link::kSerial) {
        // The count is a single byte, so a serial reply carries at most 255 data bytes.
        if (data->size() > 255) data->resize(255);
        t.bytes.push_back(static_cast<std::uint8_t>(data->size()));
        t.bytes.insert(t.bytes.end(), data->begin(), data->end());
    } else {
        // Byte 0 is the report ID and stays zero. Data fills the report from byte 1; the rest is
        // zero, and data that does not fit is cut.
        t.bytes.assign(usbInReportLength, 0);
        if (!t.bytes.empty())
            std::copy_n(data->begin(), std::min(data->size(), t.bytes.size() - 1),
                        t.bytes.begin() + 1);
    }
    // A two-byte answer on serial is three bytes with its count, so only the count byte is left; a
    // 65-byte USB report shrinks to 32.
    if (fault == Fault::kShortReply) t.bytes.resize(t.bytes.size() / 2);
    // On USB this byte is the report ID, so there the fault alters the ID and not a length. A
    // count of 255 wraps to 0, which still disagrees with the data.
    if (fault == Fault::kInconsistentReply && !t.bytes.empty()) ++t.bytes[0];
    if (fault == Fault::kDelayedReply) t.delayMs += delayedReplyMs;
    if (fault == Fault::kLateReply) t.delayMs += taken->delayMs;
    return t;
}

// A linear congruential generator whose seed carries over between calls: successive replies
// differ, yet a new Cleaner repeats the same sequence. The byte comes from bits 16 to 23 because
// the lowest bits of such a generator repeat quickly.
std::vector<std::uint8_t> Cleaner::Noise(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        m_noiseSeed = m_noiseSeed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(m_noiseSeed >> 16);
    }
    return bytes;
}

void Cleaner::PressKey(Code key) {
    switch (key) {
        case Code::kKeyRight:  // "Mode": next page
            m_page = (m_page + 1) % kPages;
            break;
        case Code::kKeyShiftLeft:  // back one page
            // Adding kPages - 1 steps back without going negative: from page 0, (0 + 3) % 4 gives
            // page 3.
            m_page = (m_page + kPages - 1) % kPages;
            break;
        case Code::kKeyLeft:  // "Start" / "Stop", back to the home page
            m_running = !m_running;
            m_page = 0;
            break;
        case Code::kKeyPlus:
        case Code::kKeyMinus: {
            const int step = key == Code::kKeyPlus ? 1 : -1;
            // Each page changes its own value and the clamp stops it at the limits, so plus at
            // 100% power has no effect. On the home page both keys do nothing.
            if (m_page == 1) m_cycleMinutes = std::clamp(m_cycleMinutes + step, 1, 99);
            if (m_page == 2) m_setTemperature = std::clamp(m_setTemperature + step, 20, 80);
            if (m_page == 3) m_power = std::clamp(m_power + 10 * step, 10, 100);
            break;
        }
        default:
            break;
    }
    // Derived after the page change, so the cursor shows on pages 1 to 3 and disappears on
    // returning home.
    m_editing = m_page != 0;
}

std::string Cleaner::Line1() const {
    switch (m_page) {
        case 1:
            return Format("Time:  %d min", m_cycleMinutes);
        case 2:
            // The literal is split because C is a hex digit and would otherwise be read as part of
            // the escape.
            return Format(
                "Temp:  %d\xDF"
                "C",
                m_setTemperature);
        case 3:
            return Format("Power: %d%%", m_power);
        default:
            // Service mode hides the running state on the home page but does not stop the run.
            if (m_service) return "SERVICE MODE";
            return m_running ? Format("Running %02d:00", m_cycleMinutes) : "Ready";
    }
}

std::string Cleaner::Line2() const {
    if (m_page != 0) return "\x01\x02 to change";
    // The display's character set has its degree sign at 0xDF.
    std::string tank = live.tankTemp;
    // Replaced in a copy, so kGetTankTemp still sends the text with 0xB0.
    std::replace(tank.begin(), tank.end(), '\xB0', '\xDF');
    return "Tank " + tank;
}

std::optional<int> Cleaner::Cursor() const {
    if (!m_editing) return std::nullopt;
    // The labels of all three edit pages are padded to seven characters, which puts the first
    // digit at column 7.
    return kValueColumn;
}

std::vector<std::uint8_t> Cleaner::DisplayText() const {
    const std::size_t len = displayLength;
    const std::size_t half = len / 2;
    std::vector<std::uint8_t> text(len, 0);
    if (half == 0) return text;
    const std::string l1 = Line1();
    const std::string l2 = Line2();
    std::copy_n(l1.begin(), std::min(l1.size(), half - 1), text.begin());
    if (len - half > 1)
        std::copy_n(l2.begin(), std::min(l2.size(), len - half - 1),
                    text.begin() + static_cast<long>(half));
    if (const auto cursor = Cursor(); cursor && static_cast<std::size_t>(*cursor) + 1 < half) {
        std::uint8_t& at = text[static_cast<std::size_t>(*cursor)];
        // An empty cell becomes a space first, so clearing the top bit gives back a printable
        // character. A digit 1, 0x31, is sent as 0xB1.
        if (at == 0) at = ' ';
        at |= 0x80;
    }
    return text;
}

std::uint16_t Cleaner::RecordCount() const {
    if (recordCountOverride) return *recordCountOverride;
    // Capped because the answer has 16 bits; 65536 records would otherwise be reported as 0.
    return static_cast<std::uint16_t>(std::min<std::size_t>(records.size(), 0xFFFF));
}

// The payload holds index, offset and length, two bytes each. The chunk always has the requested
// length, with zeros for an unknown index or past the slot's end: 64 bytes from offset 480 of a
// 500-byte slot are 20 real bytes and 44 zeros. Shape() may still cut it to what the link can
// carry.
std::vector<std::uint8_t> Cleaner::ReadChunk(const std::uint8_t* payload, std::size_t n) const {
    const std::size_t index = U16(payload, n, 0);
    const std::size_t offset = U16(payload, n, 2);
    const std::size_t length = U16(payload, n, 4);
    std::vector<std::uint8_t> chunk(length, 0);
    if (index < records.size()) {
        const auto& slot = records[index];
        for (std::size_t i = 0; i < length && offset + i < slot.size(); ++i)
            chunk[i] = slot[offset + i];
    }
    return chunk;
}

// The text depends only on the index, so repeated calls give equal records. A changed recordLength
// applies to slots made afterwards, and recordCountOverride is left as it is.
void Cleaner::MakeRecords(int count) {
    records.clear();
    for (int i = 0; i < count; ++i) {
        std::string text = Format("Cycle %04d  %02d/01/26 %02d:%02d\r\n", i + 1, i % 28 + 1,
                                  8 + i % 10, i * 7 % 60);
        text += Format("Set %dC %dmin power %d%%\r\n", 40 + i % 5 * 5, 5 + i % 4 * 5, 100);
        text += Format("Start tank %d.%dC\r\n", 20 + i % 6, i % 10);
        // Every third record is long enough to fill its slot and so has no zero byte.
        for (int line = 0; i % 3 == 2 && text.size() < recordLength; ++line)
            text += Format("%02d:%02d  f %d Hz  I 0.%02d A\r\n", line / 60, line % 60, 40100 + line,
                           70 + line % 30);
        // In a record filled above, this line starts at or beyond the slot's end and is cut off
        // completely.
        text += Format("End tank %d.%dC  result OK\r\n", 40 + i % 5, i % 10);
        std::vector<std::uint8_t> slot(recordLength, 0);
        // Shorter texts leave the rest of the slot zero, which marks their end.
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), slot.size()), slot.begin());
        records.push_back(std::move(slot));
    }
}

}  // namespace sim
