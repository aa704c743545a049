// "Save activity record...": the session's activity record into a text file the user chooses,
// through the rules of Save log (no file replaced without the user's word, none half-written).
#include <string>

#include "cyclelog/StagedLogFile.h"
#include "window/QuiveltaUSBDlg.h"

namespace {
constexpr const wchar_t* kOverwriteQuestion =
    L"This file already exists, are you sure you want to overwrite?";
constexpr const wchar_t* kNotSavedText = L"Failed to write file, the activity record was not saved";
constexpr const wchar_t* kInitialName = L"activity-record.txt";
}  // namespace

std::wstring CQuiveltaUSBDlg::ActivityRecordTitle(std::wstring_view program) const {
    const std::string version = QUIVELTA_VERSION;
    std::wstring title = std::wstring(program) + L" " +
                         std::wstring(version.begin(), version.end()) + L" on " + m_strSystemName +
                         L", link " + m_strPort;
    title += IsLinkOpen() ? L" (open)" : L" (not open)";
    return title;
}

void CQuiveltaUSBDlg::OnSaveActivityRecord() {
    platform::IWindowHost& host = Host();
    std::wstring path;
    if (host.SaveFileDialog({L"txt", kInitialName, L"Text (*.txt)|*.txt||"}, path) !=
        platform::SaveDialogOutcome::kOk) {
        return;
    }
    if (m_platform.files.CanOpenForRead(path) &&
        host.ShowMessageBox(kOverwriteQuestion, platform::mb::kIconQuestion |
                                                    platform::mb::kYesNo) != platform::kIdYes) {
        return;
    }
    // Rendered before the file opens: the record is the session as it stood when asked for.
    const std::string text = m_activityRecord.Render(ActivityRecordTitle());
    cyclelog::StagedLogFile file(m_platform.files, path);
    // A failed write, flush or close makes the commit refuse the file.
    if (file.Open()) {
        file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        file.Flush();
        file.Close();
    }
    if (file.Commit(true) != cyclelog::StagedLogFile::Outcome::kSaved) {
        host.ShowMessageBox(kNotSavedText, platform::mb::kIconInformation);
    }
}
