/*
 * Copies values between form controls and variables, in the direction m_bSaveAndValidate sets:
 * false writes the controls, true reads them. Numbers read from a box go through
 * ParseLeadingInteger and a check against the variable's type, and DDV_MinMax can then narrow the
 * range. The first refusal goes through Fail, and each later call on the same CDataExchange
 * returns at once, so the user sees one message per exchange. Variables read before the refusal
 * keep their new values.
 */
#include "window/DataExchange.h"

#include <cwchar>
#include <limits>

#include "window/QuiveltaUSBDlg.h"

namespace {

constexpr std::size_t kMaxCharsRead = 63;

std::wstring Decimal(std::int64_t value) {
    return std::to_wstring(value);
}

// Reads a number of type T from the control, or refuses with `message`.
template <typename T>
void TextToNumber(CDataExchange& dx, int id, T& value, const std::wstring& message) {
    const std::optional<std::int64_t> parsed = ParseLeadingInteger(dx.Host().GetText(id));
    // The comparison is made in 64 bits before narrowing, so 256 typed for an 8-bit value is
    // refused instead of wrapping to 0. On refusal `value` is left as it was.
    if (!parsed || *parsed < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        *parsed > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        dx.Fail(id, message);
        return;
    }
    value = static_cast<T>(*parsed);
}

}  // namespace

// Nothing clears the failed flag again, so a new attempt needs a new CDataExchange.
void CDataExchange::Fail(int controlId, const std::wstring& message) {
    m_host.ShowMessageBox(message, platform::mb::kOk | platform::mb::kIconExclamation);
    m_host.SetFocus(controlId);
    m_host.SetSelection(controlId, 0, -1);
    m_bFailed = true;
}

std::optional<std::int64_t> ParseLeadingInteger(std::wstring_view text) {
    text = text.substr(0, std::min(text.size(), kMaxCharsRead));
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    const std::size_t digitsStart = i;
    std::int64_t magnitude = 0;
    // Up to this limit one more digit cannot overflow: 922337203685477571 followed by 9 gives
    // 9223372036854775719, still below the 64-bit maximum.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        if (magnitude > kLimit) return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - L'0');
        ++i;
    }
    // A sign with no digit after it ends here too, so "-" and "+-5" give no number, while " -12
    // Hz" gives -12.
    if (i == digitsStart) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::wstring RangeMessage(std::int64_t low, std::int64_t high) {
    return L"Enter an integer between " + Decimal(low) + L" and " + Decimal(high) + L".";
}

void DDX_Text(CDataExchange& dx, int id, std::wstring& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        value = dx.Host().GetText(id);
    } else {
        dx.Host().SetText(id, value);
    }
}

void DDX_Text(CDataExchange& dx, int id, std::int32_t& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        TextToNumber(dx, id, value, L"Enter an integer.");
    } else {
        dx.Host().SetText(id, Decimal(value));
    }
}

void DDX_Text(CDataExchange& dx, int id, std::uint32_t& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        TextToNumber(dx, id, value, L"Enter a positive integer.");
    } else {
        dx.Host().SetText(id, Decimal(value));
    }
}

void DDX_Text(CDataExchange& dx, int id, std::uint8_t& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        TextToNumber(dx, id, value, RangeMessage(0, 255));
    } else {
        dx.Host().SetText(id, Decimal(value));
    }
}

// Call it after the DDX_Text of the same box. That call has already stored the number, so a
// refused value stays in the variable and the caller must go by Failed().
void DDV_MinMax(CDataExchange& dx, int id, std::int64_t value, std::int64_t low,
                std::int64_t high) {
    if (dx.Failed() || !dx.m_bSaveAndValidate) return;
    if (value < low || value > high) dx.Fail(id, RangeMessage(low, high));
}

void DDX_CBString(CDataExchange& dx, int id, std::wstring& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        value = dx.Host().GetComboSelection(id);
    } else {
        dx.Host().SelectComboItem(id, value);
    }
}

void DDX_Check(CDataExchange& dx, int id, std::int32_t& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        value = dx.Host().GetCheck(id);
    } else {
        dx.Host().SetCheck(id, value);
    }
}

// Works the same in both directions and binds once. While the control is missing the item stays
// unattached, and the next exchange tries again.
void DDX_Control(CDataExchange& dx, int id, CDialogItem& item) {
    if (dx.Failed() || item.IsAttached()) return;
    if (dx.Host().HasControl(id)) item.m_nId = id;
}
