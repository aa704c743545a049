// The application shell on Win32: loads the rich edit control, creates the controller window
// from its in-memory template, runs it modally and turns window messages into the dialog's
// messages.
#pragma once

#include <windows.h>

#include "app/QuiveltaUSBApp.h"
#include "win32/Win32WindowHost.h"

class CQuiveltaUSBDlg;

namespace win32 {

// A helper that rides along with the window, seeing its timer events first (test automation).
class IWindowCompanion {
  public:
    virtual ~IWindowCompanion() = default;
    // Called once the window's initialisation is done.
    virtual void OnWindowReady() = 0;
    // True when the timer event was the companion's own.
    virtual bool OnTimer(UINT_PTR id) = 0;
};

class Win32Shell final : public IApplicationShell {
  public:
    explicit Win32Shell(Win32WindowHost& host) : m_host(host) {}

    void SetCompanion(IWindowCompanion* companion) { m_companion = companion; }

    void SetRegistryKey(const std::wstring& name) override;
    void LoadRichEdit() override;
    int RunModal(CQuiveltaUSBDlg& dialog) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnPaint(HWND window);
    INT_PTR OnCommand(WPARAM wParam);
    INT_PTR OnNotify(HWND window, const NMHDR& header);
    // Asks for WM_DEVICECHANGE on the arrival and removal of HID interfaces.
    void WatchCleaners(HWND window);

    Win32WindowHost& m_host;
    CQuiveltaUSBDlg* m_dialog = nullptr;
    IWindowCompanion* m_companion = nullptr;
    HDEVNOTIFY m_deviceNotification = nullptr;
};

}  // namespace win32
