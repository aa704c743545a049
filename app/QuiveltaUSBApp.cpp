/*
 * Runs the whole program as one modal dialog: the shell is prepared first, then the dialog is
 * built, given its USB choice and run until it ends.
 */
#include "app/QuiveltaUSBApp.h"

#include "app/Settings.h"
#include "window/QuiveltaUSBDlg.h"

CQuiveltaUSBApp::CQuiveltaUSBApp(IApplicationShell& shell, platform::Platform& platform,
                                 std::wstring arguments)
    : m_shell(shell), m_platform(platform), m_strArguments(std::move(arguments)) {}

bool CQuiveltaUSBApp::InitInstance() {
    m_shell.SetRegistryKey(kRegistryKey);
    m_shell.LoadRichEdit();
    {
        CQuiveltaUSBDlg dlg(m_platform, m_strArguments);
        // Set before RunModal, which returns only after the window has ended.
        dlg.m_strUsbChoice = app::UsbChoice();
        m_shell.RunModal(dlg);
    }
    return false;
}

const resources::DialogTemplate& CAboutDlg::Template() {
    return resources::AboutDialog();
}
