// What the application object needs from the desktop, on Qt: it runs the controller window
// modally and closes the link before the window goes.
#pragma once

#include "QtWindowHost.h"
#include "app/QuiveltaUSBApp.h"

namespace qthost {

class QtApplicationShell final : public IApplicationShell {
  public:
    explicit QtApplicationShell(QtWindowHost& host) : m_host(host) {}

    void SetRegistryKey(const std::wstring& name) override;
    void LoadRichEdit() override {}  // Qt's text widgets need no loading
    int RunModal(CQuiveltaUSBDlg& dialog) override;

  private:
    QtWindowHost& m_host;
};

}  // namespace qthost
