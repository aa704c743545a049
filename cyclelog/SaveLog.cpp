// The two buttons that start a cycle-log download: Save log into a text file, View log into
// the grown window.
#include <string>

#include "cyclelog/StagedLogFile.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {
constexpr const wchar_t* kOverwriteQuestion =
    L"This file already exists, are you sure you want to overwrite?";
constexpr const wchar_t* kOpenFailedText = L"Failed to open file, log was not saved";
}  // namespace

void CQuiveltaUSBDlg::OnBnClickedSaveLog() {
    platform::IWindowHost& host = Host();
    std::wstring path;
    const platform::SaveDialogOutcome outcome =
        host.SaveFileDialog({L"txt", m_strLogFile, L"Text (*.txt)|*.txt||"}, path);
    if (outcome != platform::SaveDialogOutcome::kOk) {
        // An unusable initial name would fail the dialog every time; offer none next time.
        if (outcome == platform::SaveDialogOutcome::kInvalidFileName) m_strLogFile.clear();
        return;
    }

    // The old file is only replaced once a new log is complete, so Yes deletes nothing yet.
    if (m_platform.files.CanOpenForRead(path) &&
        host.ShowMessageBox(kOverwriteQuestion, platform::mb::kIconQuestion |
                                                    platform::mb::kYesNo) != platform::kIdYes) {
        return;
    }
    m_strLogFile = path;

    cyclelog::StagedLogFile file(m_platform.files, m_strLogFile);
    if (!file.Open()) {
        host.ShowMessageBox(kOpenFailedText, platform::mb::kIconInformation);
        return;
    }
    DownloadLog(&file);
    // A failed write has been reported by the download itself; a target taken by another
    // program meanwhile is found only now.
    switch (file.Commit(m_downloadOutcome == cyclelog::DownloadOutcome::kComplete)) {
        case cyclelog::StagedLogFile::Outcome::kNotReplaced:
            host.ShowMessageBox(kOpenFailedText, platform::mb::kIconInformation);
            break;
        case cyclelog::StagedLogFile::Outcome::kIncompleteNotSaved: {
            // The download has told why it ended; this says where the log did not go.
            const std::wstring line =
                L"Log incomplete, the earlier file was kept: " + m_strLogFile + L"\r\n";
            m_strLog += line;
            AppendLog(line);
            break;
        }
        default:
            break;
    }
}

void CQuiveltaUSBDlg::OnBnClickedViewLog() {
    if (!m_bServiceLayout) FitWindowToGroup(ids::kLogViewMark);
    DownloadLog(nullptr);
}
