// The get and put operations of the cleaner's settings and the status reads of its identity
// and record count.
#include <array>
#include <optional>

#include "commands/Catalogue.h"
#include "commands/DayNumber.h"
#include "commands/Payloads.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

using namespace commands;

namespace {

// An N-byte numeric read; empty without a valid reply.
template <std::uint16_t N>
std::optional<std::uint32_t> QueryValue(CQuiveltaUSBDlg& dlg, std::uint16_t word) {
    std::array<std::uint8_t, N> bytes{};
    if (!dlg.Query(word, N, bytes.data())) return std::nullopt;
    return ReadLe(bytes);
}

// Sends a set command with its payload. A failed write has already closed the link, so the
// result needs no handling here.
template <std::size_t N>
void SendSetting(CQuiveltaUSBDlg& dlg, std::uint16_t word,
                 const std::array<std::uint8_t, N>& payload) {
    dlg.SendCommand(word, payload.data(), static_cast<std::uint16_t>(N));
}

}  // namespace

void CQuiveltaUSBDlg::GetEsn() {
    if (QueryText(CMD_GET_ESN, m_strEsn)) {
        // The link choice names the window's own cleaner by the ESN it gave.
        if (m_pUsbIF) m_usbEsns[m_pUsbIF->m_szDevicePath] = m_strEsn;
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetModel() {
    if (const auto v = QueryValue<1>(*this, CMD_GET_MODEL)) {
        m_nModel = static_cast<std::uint8_t>(*v);
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetEmptyFreq() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_EMPTY_FREQ)) {
        m_nEmptyFreq = FreqFromWire(static_cast<std::uint16_t>(*v));
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetPowerCal() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_POWER_CAL)) {
        m_nPowerCal = static_cast<std::int32_t>(*v);
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetTempCal() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_TEMP_CAL)) {
        m_nTempCal = static_cast<std::int32_t>(*v);
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetRunTime() {
    if (const auto v = QueryValue<4>(*this, CMD_GET_RUN_TIME)) {
        m_nRunTime = RunTimeFromWire(*v);
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetHsLimit() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_HS_LIMIT)) {
        m_nHsLimit = static_cast<std::int32_t>(*v);
        UpdateData(false);
    }
}

void CQuiveltaUSBDlg::GetFirstDate() {
    const auto v = QueryValue<2>(*this, CMD_GET_FIRST_DATE);
    if (!v) return;
    // A day number past the years the window can show is no date; the form keeps its text.
    const auto yymmdd = DayNumberToYymmdd(static_cast<std::uint16_t>(*v));
    m_nFirstDate = yymmdd.value_or(0);
    if (yymmdd) UpdateData(false);
}

void CQuiveltaUSBDlg::GetUpperFreq() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_UPPER_FREQ)) {
        m_nUpperFreq = FreqFromWire(static_cast<std::uint16_t>(*v));
        UpdateData(false);
    }
}

// Each put takes the form again first, so a value edited during the write-back is written if
// its step has not yet come; a refused form has shown its message and nothing is sent.

void CQuiveltaUSBDlg::PutEsn() {
    if (!UpdateData(true)) return;
    m_strEsn = FitEsn(m_strEsn);
    UpdateData(false);  // the ESN box shows the seven characters that are sent
    // Whatever ESN the cleaner keeps now, it is read again before the list names it.
    if (m_pUsbIF) m_usbEsns.erase(m_pUsbIF->m_szDevicePath);
    SendSetting(*this, CMD_SET_ESN, EsnPayload(m_strEsn));
}

void CQuiveltaUSBDlg::PutModel() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_MODEL, std::array<std::uint8_t, 1>{m_nModel});
}

void CQuiveltaUSBDlg::PutEmptyFreq() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_EMPTY_FREQ, Le16(FreqToWire(m_nEmptyFreq)));
}

void CQuiveltaUSBDlg::PutPowerCal() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_POWER_CAL, Le16(Low16(m_nPowerCal)));
}

void CQuiveltaUSBDlg::PutTempCal() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_TEMP_CAL, Le16(Low16(m_nTempCal)));
}

void CQuiveltaUSBDlg::PutRunTime() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_RUN_TIME, Le32(RunTimeToWire(m_nRunTime)));
}

void CQuiveltaUSBDlg::PutHsLimit() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_HS_LIMIT, Le16(Low16(m_nHsLimit)));
}

void CQuiveltaUSBDlg::PutFirstDate() {
    if (!UpdateData(true)) return;
    const std::uint32_t yy = m_nFirstDate / 10000;
    const std::uint32_t mm = m_nFirstDate % 10000 / 100;
    const std::uint32_t dd = m_nFirstDate % 100;
    SendSetting(*this, CMD_SET_FIRST_DATE, Le16(static_cast<std::uint16_t>(DayNumber(yy, dd, mm))));
}

void CQuiveltaUSBDlg::PutUpperFreq() {
    if (!UpdateData(true)) return;
    SendSetting(*this, CMD_SET_UPPER_FREQ, Le16(FreqToWire(m_nUpperFreq)));
}

void CQuiveltaUSBDlg::GetInterfaceVersion() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_INTERFACE_VERSION)) {
        m_nInterfaceVersion = static_cast<std::int32_t>(*v);
        Host().SetText(ids::kInterfaceVersion,
                       InterfaceVersionText(static_cast<std::uint16_t>(*v)));
    }
}

void CQuiveltaUSBDlg::GetFirmware() {
    if (QueryText(CMD_GET_FIRMWARE, m_strFirmware)) Host().SetText(ids::kFirmware, m_strFirmware);
}

void CQuiveltaUSBDlg::GetRecordCount() {
    if (const auto v = QueryValue<2>(*this, CMD_GET_RECORD_COUNT)) {
        m_nRecords = static_cast<std::int32_t>(*v);
    }
    // Box 1034 alone, valid or not, so the poll cycle never disturbs typing in other boxes.
    UpdateRecordCountBox();
}
