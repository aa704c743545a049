// Text typed into the form's boxes: the number parsing alone, and a whole form save.
//
// Input: a length byte and that many characters (one byte each) for the parser; then, for each
// bound box in exchange order, a length byte and its text.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "Check.h"
#include "FuzzInput.h"
#include "Targets.h"
#include "WindowRig.h"
#include "window/ControlIds.h"
#include "window/DataExchange.h"

namespace fuzz {

namespace {

// The boxes a form save reads, in exchange order.
constexpr std::array<int, 10> kBoxes = {
    ids::kEsn,     ids::kHsLimit, ids::kEmptyFreq, ids::kPowerCal,  ids::kRecords,
    ids::kTempCal, ids::kModel,   ids::kRunTime,   ids::kFirstDate, ids::kUpperFreq};

std::wstring Text(FuzzInput& in) {
    const Bytes bytes = in.Bytes(in.Byte());
    return std::wstring(bytes.begin(), bytes.end());
}

// A number's own decimal text reads back as the number; only the first 63 characters count.
void CheckParse(const std::wstring& text) {
    const std::optional<std::int64_t> value = ParseLeadingInteger(text);
    FUZZ_CHECK(ParseLeadingInteger(text.substr(0, 63)) == value);
    if (value) FUZZ_CHECK(ParseLeadingInteger(std::to_wstring(*value)) == value);
}

struct Fields {
    std::wstring esn;
    std::int32_t hsLimit, emptyFreq, powerCal, records, tempCal;
    std::uint8_t model;
    std::uint32_t runTime, firstDate;
    std::int32_t upperFreq;
    bool operator==(const Fields&) const = default;
};

Fields Take(const CQuiveltaUSBDlg& d) {
    return {d.m_strEsn,   d.m_nHsLimit, d.m_nEmptyFreq, d.m_nPowerCal,  d.m_nRecords,
            d.m_nTempCal, d.m_nModel,   d.m_nRunTime,   d.m_nFirstDate, d.m_nUpperFreq};
}

}  // namespace

void FormNumbers(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    CheckParse(Text(in));

    WindowRig rig(true);
    for (int id : kBoxes) rig.host.SetText(id, Text(in));
    const std::size_t boxesBefore = rig.host.boxes.size();

    if (!rig.dlg->UpdateData(true)) {
        // One refusal, shown once, with the refused box focused.
        FUZZ_CHECK(rig.host.boxes.size() == boxesBefore + 1);
        FUZZ_CHECK(std::find(kBoxes.begin(), kBoxes.end(), rig.host.focus) != kBoxes.end());
        return;
    }
    FUZZ_CHECK(rig.host.boxes.size() == boxesBefore);
    const Fields saved = Take(*rig.dlg);
    FUZZ_CHECK(saved.hsLimit >= 30 && saved.hsLimit <= 120);
    FUZZ_CHECK(saved.emptyFreq >= 40000 && saved.emptyFreq <= 60000);
    FUZZ_CHECK(saved.powerCal >= 50 && saved.powerCal <= 150);
    FUZZ_CHECK(saved.tempCal >= 50 && saved.tempCal <= 150);
    FUZZ_CHECK(saved.firstDate <= 991231);
    FUZZ_CHECK(saved.upperFreq >= 50000 && saved.upperFreq <= 70000);

    // What a load shows, a save takes back unchanged.
    rig.dlg->UpdateData(false);
    FUZZ_CHECK(rig.dlg->UpdateData(true));
    FUZZ_CHECK(Take(*rig.dlg) == saved);
}

}  // namespace fuzz
