// Saving a file the user names, by the rules of Save log: the save dialog, the question before an
// existing file is replaced, and a staging file that takes the name only when written whole, so a
// failed save leaves any earlier file as it was.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/WindowHost.h"

namespace cyclelog {

// Asks for the file, then writes `bytes` there; a failure is told in a message box with
// `failedText`. False when nothing was saved (also when the user cancelled).
bool SaveFileAs(platform::IWindowHost& host, platform::IFileSystem& files,
                const platform::SaveDialogRequest& request, const std::string& bytes,
                const std::wstring& failedText);

}  // namespace cyclelog
