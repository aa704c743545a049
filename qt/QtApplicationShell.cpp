#include "QtApplicationShell.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "window/QuiveltaUSBDlg.h"

namespace qthost {

void QtApplicationShell::SetRegistryKey(const std::wstring& name) {
    // Qt's settings key is named by the organisation; the program stores nothing under it.
    QCoreApplication::setOrganizationName(QString::fromStdWString(name));
}

int QtApplicationShell::RunModal(CQuiveltaUSBDlg& dialog) {
    m_host.Connect([&dialog](const Message& message) { return dialog.Dispatch(message); },
                   [&dialog] { dialog.OnCancel(); });
    // The activity record names the system as the user knows it ("Debian GNU/Linux 13 (trixie)").
    dialog.m_strSystemName = QSysInfo::prettyProductName().toStdWString();
    dialog.OnInitDialog();
    m_host.FinishInitialisation();
    const int result = m_host.RunModal();
    // The link is closed before the window goes.
    dialog.DestroyWindow();
    m_host.CloseWindow();
    // The window is gone for the dialog: late timer events go nowhere.
    m_host.Connect(nullptr, nullptr);
    return result;
}

}  // namespace qthost
