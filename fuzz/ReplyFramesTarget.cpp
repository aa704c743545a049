// Reply frames of any length and content, with any count byte, on either link, through the
// exchange operations and every operation that decodes a reply.
//
// Input: a flags byte (bit 0 USB, bit 1 Monitor on, bit 2 service layout); on USB the input and
// output report lengths (16 bits each); then steps until the input ends, each an operation byte,
// a 16-bit command word, a 16-bit expected length N and a 16-bit-length block: the reply frame
// the cleaner sends next (the payload, for a command sent with one). Operation byte: low four
// bits the operation, bit 6 the cleaner goes (or comes back), bit 7 the step's first write
// falls one byte short.
#include <algorithm>
#include <string>
#include <vector>

#include "Check.h"
#include "FuzzInput.h"
#include "Targets.h"
#include "WindowRig.h"
#include "commands/Catalogue.h"
#include "window/ControlIds.h"

namespace fuzz {

namespace {

using Dlg = CQuiveltaUSBDlg;
using Operation = void (*)(Dlg&);

// A log box holds at most its trim limit plus the line that went over it.
constexpr std::size_t kLogBoxBound = 6000;

constexpr Operation kReads[] = {
    [](Dlg& d) { d.GetEsn(); },
    [](Dlg& d) { d.GetModel(); },
    [](Dlg& d) { d.GetEmptyFreq(); },
    [](Dlg& d) { d.GetPowerCal(); },
    [](Dlg& d) { d.GetTempCal(); },
    [](Dlg& d) { d.GetRunTime(); },
    [](Dlg& d) { d.GetHsLimit(); },
    [](Dlg& d) { d.GetFirstDate(); },
    [](Dlg& d) { d.GetUpperFreq(); },
    [](Dlg& d) { d.GetInterfaceVersion(); },
    [](Dlg& d) { d.GetFirmware(); },
    [](Dlg& d) { d.GetRecordCount(); },
    [](Dlg& d) { d.ReadDisplayLength(); },
    [](Dlg& d) { d.RefreshDisplay(CMD_GET_DISPLAY); },
    [](Dlg& d) { d.RefreshDisplay(CMD_NONE); },
};

constexpr Operation kWrites[] = {
    [](Dlg& d) { d.PutEsn(); },       [](Dlg& d) { d.PutModel(); },
    [](Dlg& d) { d.PutEmptyFreq(); }, [](Dlg& d) { d.PutPowerCal(); },
    [](Dlg& d) { d.PutTempCal(); },   [](Dlg& d) { d.PutRunTime(); },
    [](Dlg& d) { d.PutHsLimit(); },   [](Dlg& d) { d.PutFirstDate(); },
    [](Dlg& d) { d.PutUpperFreq(); }, [](Dlg& d) { d.OnBnClickedSetTime(); },
};

constexpr Operation kKeys[] = {
    [](Dlg& d) { d.OnBnClickedKeyLeft(); },  [](Dlg& d) { d.OnBnClickedKeyRight(); },
    [](Dlg& d) { d.OnBnClickedKeyMinus(); }, [](Dlg& d) { d.OnBnClickedKeyPlus(); },
    [](Dlg& d) { d.OnDeltaposSpin(-1); },    [](Dlg& d) { d.OnDeltaposSpin(1); },
};

// The operations a step can run, chosen by the low four bits of its operation byte.
enum Step {
    kQueryInto,
    kQuery,
    kQueryText,
    kSendWithPayload,
    kIssue,
    kRead,
    kKey,
    kPollTick,
    kWrite,
    kReconnect,
    kStepKinds
};

template <std::size_t N>
void RunFrom(const Operation (&table)[N], std::uint16_t index, Dlg& dlg) {
    table[index % N](dlg);
}

// Query into a destination of N bytes: untouched without a valid reply; after one, the frame's
// data from its second byte on, then zeros up to N.
void QueryInto(WindowRig& rig, std::uint16_t word, std::uint16_t n) {
    std::vector<std::uint8_t> destination(n, 0xEE);
    const bool wasOpen = rig.dlg->IsLinkOpen();
    if (!rig.dlg->Query(word, n, destination.data())) {
        FUZZ_CHECK(std::all_of(destination.begin(), destination.end(),
                               [](std::uint8_t b) { return b == 0xEE; }));
        return;
    }
    FUZZ_CHECK(wasOpen);
    const Bytes& frame = rig.script.lastRead;
    for (std::size_t i = 0; i < destination.size(); ++i)
        FUZZ_CHECK(destination[i] == (i + 1 < frame.size() ? frame[i + 1] : 0));
}

// QueryText: the frame's bytes up to the first zero, from the second byte on after a valid
// reply, from the first after an invalid one; nothing without a link.
void QueryText(WindowRig& rig, std::uint16_t word) {
    std::wstring text = L"old text";
    const bool valid = rig.dlg->QueryText(word, text);
    if (!rig.dlg->IsLinkOpen()) {
        FUZZ_CHECK(text.empty());
        return;
    }
    const Bytes& frame = rig.script.lastRead;
    const auto from = frame.begin() + (valid && !frame.empty() ? 1 : 0);
    const auto end = std::find(from, frame.end(), std::uint8_t{0});
    const Bytes bytes(from, end);
    FUZZ_CHECK(text == rig.codec.AnsiToWide(bytes.data(), bytes.size()));
}

// A command with a payload of N bytes: one that cannot fit the frame is a failed write.
void SendWithPayload(WindowRig& rig, std::uint16_t word, std::uint16_t n, Bytes payload) {
    const bool wasOpen = rig.dlg->IsLinkOpen();
    const std::uint32_t frameLength = rig.dlg->m_nOutReportLen;
    payload.resize(n, 0x5A);
    const bool sent = rig.dlg->SendCommand(word, payload.data(), n);
    if (wasOpen && n + 3u > frameLength) FUZZ_CHECK(!sent && !rig.dlg->IsLinkOpen());
    if (sent) FUZZ_CHECK(wasOpen && !rig.script.written.empty());
}

}  // namespace

void ReplyFrames(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t flags = in.Byte();
    const bool usb = (flags & 1) != 0;
    platform::HidCaps caps{65, 65};
    if (usb) caps = {in.U16(), in.U16()};

    WindowRig rig((flags & 4) != 0);
    if (!rig.Connect(usb, caps)) return;
    rig.dlg->m_bMonitor = (flags & 2) != 0 ? 1 : 0;

    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const std::uint16_t word = in.U16();
        const std::uint16_t n = in.U16();
        Bytes block = in.Block();
        if ((op & 0x40) != 0) rig.script.gone = !rig.script.gone;
        rig.script.shortWrites = (op & 0x80) != 0 ? 1 : 0;
        const int step = (op & 0x0F) % kStepKinds;
        if (step != kSendWithPayload) rig.script.replies.push_back(std::move(block));
        rig.host.keyStates[platform::kVkShift] = (word & 0x100) != 0 ? -0x8000 : 0;

        switch (step) {
            case kQueryInto:
                QueryInto(rig, word, n);
                break;
            case kQuery:
                rig.dlg->Query(word, n, nullptr);
                break;
            case kQueryText:
                QueryText(rig, word);
                break;
            case kSendWithPayload:
                SendWithPayload(rig, word, n, std::move(block));
                break;
            case kIssue:
                rig.dlg->IssueCommand(word);
                break;
            case kRead:
                RunFrom(kReads, word, *rig.dlg);
                break;
            case kKey:
                RunFrom(kKeys, word, *rig.dlg);
                break;
            case kPollTick:
                rig.host.FireNext();
                break;
            case kWrite:
                RunFrom(kWrites, word, *rig.dlg);
                break;
            default:
                rig.Connect(usb, caps);
                break;
        }

        rig.CheckLinkState();
        FUZZ_CHECK(rig.dlg->m_nDisplayLen >= 1 && rig.dlg->m_nDisplayLen <= 99);
        FUZZ_CHECK(rig.host.Control(ids::kLogBox).text.size() <= kLogBoxBound);
    }
}

}  // namespace fuzz
