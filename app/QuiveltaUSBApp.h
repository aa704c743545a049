// The application object: the start-up order shared by the front ends.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "resources/DialogTemplate.h"

class CQuiveltaUSBDlg;

// What a front end does for the application object.
class IApplicationShell {
  public:
    virtual ~IApplicationShell() = default;
    // Names the per-user settings key; the program stores nothing there.
    virtual void SetRegistryKey(const std::wstring& name) = 0;
    // Makes the rich edit control class available before the window is created.
    virtual void LoadRichEdit() = 0;
    // Creates the window for the dialog object and runs it modally until it ends.
    virtual int RunModal(CQuiveltaUSBDlg& dialog) = 0;
};

class CQuiveltaUSBApp {
  public:
    static constexpr const wchar_t* kRegistryKey = L"Local AppWizard-Generated Applications";

    CQuiveltaUSBApp(IApplicationShell& shell, platform::Platform& platform, std::wstring arguments);

    // Runs the controller window from start to end; always false, so the application ends
    // as soon as the window has closed.
    bool InitInstance();

  private:
    IApplicationShell& m_shell;
    platform::Platform& m_platform;
    std::wstring m_strArguments;
};

// The About box: template 100, no handlers of its own.
class CAboutDlg {
  public:
    static const resources::DialogTemplate& Template();
};
