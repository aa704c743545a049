// Message boxes as the program asks for them (Win32 type flags) shown with QMessageBox.
#pragma once

#include <QMessageBox>
#include <string>

class QWidget;

namespace qthost {

struct MessageBoxLook {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

// Icon and buttons for a type; a type without an icon gets the exclamation icon for OK and
// OK/Cancel and the question icon for Yes/No.
MessageBoxLook LookOf(unsigned type);

// The dialog result (IDOK, IDCANCEL, IDYES, ...) for the button pressed.
int ResultOf(QMessageBox::StandardButton button);

// The program's file name without its extension: every message box's title.
QString ProgramTitle();

// Shows the box modally; timers and other events go on while it is open.
int RunMessageBox(QWidget* parent, const std::wstring& text, unsigned type);

}  // namespace qthost
