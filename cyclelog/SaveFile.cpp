/*
 * Takes bytes already complete in memory to a path the user picks, going through StagedLogFile in
 * the order open, write, flush, close, commit. The close must precede the commit, which otherwise
 * discards the staging file as not started.
 */
#include "cyclelog/SaveFile.h"

#include "cyclelog/StagedLogFile.h"

namespace cyclelog {

namespace {
constexpr const wchar_t* kOverwriteQuestion =
    L"This file already exists, are you sure you want to overwrite?";
}  // namespace

bool SaveFileAs(platform::IWindowHost& host, platform::IFileSystem& files,
                const platform::SaveDialogRequest& request, const std::string& bytes,
                const std::wstring& failedText) {
    std::wstring path;
    if (host.SaveFileDialog(request, path) != platform::SaveDialogOutcome::kOk) return false;
    if (files.CanOpenForRead(path) &&
        host.ShowMessageBox(kOverwriteQuestion, platform::mb::kIconQuestion |
                                                    platform::mb::kYesNo) != platform::kIdYes) {
        return false;
    }
    StagedLogFile file(files, path);
    // A failed write, flush or close makes the commit refuse the file.
    if (file.Open()) {
        file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        file.Flush();
        file.Close();
    }
    // True because the bytes were whole from the start. After a failed open there is no staging
    // file, so the commit returns kNotStarted and the failure text is shown.
    if (file.Commit(true) == StagedLogFile::Outcome::kSaved) return true;
    host.ShowMessageBox(failedText, platform::mb::kIconInformation);
    return false;
}

}  // namespace cyclelog
