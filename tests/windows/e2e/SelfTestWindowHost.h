// The window host of the end-to-end run: the save dialog is not shown but answered with the
// driver's log file.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "win32/Win32WindowHost.h"

namespace win32 {

class SelfTestWindowHost final : public Win32WindowHost {
  public:
    SelfTestWindowHost(HINSTANCE instance, std::wstring title, std::wstring savePath)
        : Win32WindowHost(instance, std::move(title)), m_savePath(std::move(savePath)) {}

    platform::SaveDialogOutcome SaveFileDialog(const platform::SaveDialogRequest&,
                                               std::wstring& chosenPath) override {
        chosenPath = m_savePath;
        return platform::SaveDialogOutcome::kOk;
    }

  private:
    std::wstring m_savePath;
};

}  // namespace win32
