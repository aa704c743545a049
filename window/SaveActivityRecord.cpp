// "Save activity record...": the session's activity record into a text file the user chooses,
// through the rules of Save log (no file replaced without the user's word, none half-written).
#include <string>

#include "cyclelog/SaveFile.h"
#include "window/QuiveltaUSBDlg.h"

std::wstring CQuiveltaUSBDlg::ActivityRecordTitle(std::wstring_view program) const {
    const std::string version = QUIVELTA_VERSION;
    std::wstring title = std::wstring(program) + L" " +
                         std::wstring(version.begin(), version.end()) + L" on " + m_strSystemName +
                         L", link " + m_strPort;
    title += IsLinkOpen() ? L" (open)" : L" (not open)";
    return title;
}

void CQuiveltaUSBDlg::OnSaveActivityRecord() {
    // Rendered when asked for: the record is the session as it stood then.
    cyclelog::SaveFileAs(Host(), m_platform.files,
                         {L"txt", L"activity-record.txt", L"Text (*.txt)|*.txt||"},
                         m_activityRecord.Render(ActivityRecordTitle()),
                         L"Failed to write file, the activity record was not saved");
}
