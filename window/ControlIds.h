// Control identifiers of the controller window.
#pragma once

#include <array>

namespace ids {
constexpr int kClose = 2;
// This box is bound to m_strLog only while Monitor is off. In Monitor mode the form skips it, so
// the trace it shows is neither overwritten nor read back.
constexpr int kLogBox = 1005;
constexpr int kGetEsn = 1007;
constexpr int kEsn = 1008;
constexpr int kSetTime = 1011;
constexpr int kGetHsLimit = 1012;
constexpr int kHsLimit = 1013;
constexpr int kGetEmptyFreq = 1015;
constexpr int kEmptyFreq = 1016;
constexpr int kGetUpperFreq = 1017;
constexpr int kUpperFreq = 1018;
constexpr int kSaveAll = 1019;
constexpr int kReboot = 1020;
constexpr int kEnterService = 1023;
constexpr int kExitService = 1024;
constexpr int kGetPowerCal = 1025;
constexpr int kPowerCal = 1026;
constexpr int kDisplay = 1028;
constexpr int kKeyPlus = 1029;
constexpr int kKeyMinus = 1030;
constexpr int kKeyRight = 1031;
constexpr int kKeyLeft = 1032;
constexpr int kGetTempCal = 1033;
// Each tick with an open link enables Save log, View log and Clear log only when the count behind
// this box is above zero.
constexpr int kRecords = 1034;
constexpr int kSaveLog = 1035;
constexpr int kTempCal = 1036;
constexpr int kViewLog = 1037;
constexpr int kPcbTemp = 1038;
constexpr int kTankTemp = 1039;
constexpr int kRun = 1040;
constexpr int kStop = 1042;
constexpr int kClearLog = 1043;
constexpr int kPreregVolts = 1044;
constexpr int kPhase = 1045;
constexpr int kCurrent = 1046;
constexpr int kFrequency = 1047;
constexpr int kGetModel = 1048;
constexpr int kInterfaceVersion = 1049;
constexpr int kFirmware = 1050;
constexpr int kModel = 1051;
// The client height of this control becomes the window's height in the compact layout
// (FitWindowToGroup).
constexpr int kCompactMark = 1052;
constexpr int kResetDefaults = 1053;
constexpr int kLogViewMark = 1054;
constexpr int kGetRunTime = 1055;
constexpr int kRunTime = 1056;
constexpr int kGetFirstDate = 1058;
constexpr int kFirstDate = 1059;
// It is left out of kDownloadDisabled, so neither UpdateControls nor DisableLinkControls touches
// the link choice.
constexpr int kPort = 1062;
constexpr int kSpin = 1064;
constexpr int kAbort = 1066;
constexpr int kCollapse = 1072;
// It must stay the last entry of kDownloadDisabled: UpdateControls takes the last index for
// Monitor and gives it its own rule, which needs the service layout and an open link but ignores a
// running write-back.
constexpr int kMonitor = 1073;

// The controls whose enabled state follows the link, in the order they are switched:
// Abort first, then the 26 that a log download also disables.
constexpr std::array<int, 26> kDownloadDisabled = {
    kClearLog, kSpin,     kKeyRight,    kKeyMinus,     kKeyPlus,     kKeyLeft,      kResetDefaults,
    kSaveLog,  kViewLog,  kGetEsn,      kSetTime,      kGetHsLimit,  kGetEmptyFreq, kGetUpperFreq,
    kSaveAll,  kReboot,   kExitService, kEnterService, kGetPowerCal, kGetTempCal,   kRun,
    kStop,     kGetModel, kGetRunTime,  kGetFirstDate, kMonitor};
}  // namespace ids
