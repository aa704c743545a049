// Moving values between the form's controls and the controller state, with validation on save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WindowHost.h"

struct CDialogItem;

class CDataExchange {
  public:
    CDataExchange(platform::IWindowHost& host, bool saveAndValidate)
        : m_host(host), m_bSaveAndValidate(saveAndValidate) {}

    platform::IWindowHost& Host() const { return m_host; }
    bool Failed() const { return m_bFailed; }
    // Shows the refusal with the exclamation icon, then focuses the control and selects its text;
    // the rest of the exchange is skipped.
    void Fail(int controlId, const std::wstring& message);

  private:
    platform::IWindowHost& m_host;

  public:
    const bool m_bSaveAndValidate;

  private:
    bool m_bFailed = false;
};

// The number at the start of a box's text: leading blanks skipped, an optional sign, at least one
// digit, anything after the number ignored; at most the first 63 characters are read. Empty when
// there is no number or it does not fit in 64 bits.
std::optional<std::int64_t> ParseLeadingInteger(std::wstring_view text);

std::wstring RangeMessage(std::int64_t low, std::int64_t high);

void DDX_Text(CDataExchange& dx, int id, std::wstring& value);
// Signed fields: parse message "Enter an integer.".
void DDX_Text(CDataExchange& dx, int id, std::int32_t& value);
// Unsigned 32-bit fields: parse message "Enter a positive integer.".
void DDX_Text(CDataExchange& dx, int id, std::uint32_t& value);
// The 8-bit field: one message for anything that is not 0 to 255.
void DDX_Text(CDataExchange& dx, int id, std::uint8_t& value);
void DDV_MinMax(CDataExchange& dx, int id, std::int64_t value, std::int64_t low, std::int64_t high);
void DDX_CBString(CDataExchange& dx, int id, std::wstring& value);
void DDX_Check(CDataExchange& dx, int id, std::int32_t& value);
void DDX_Control(CDataExchange& dx, int id, CDialogItem& item);
