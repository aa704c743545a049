/*
 * Shows a Win32-style message box through QMessageBox and returns a Win32-style result. The type's
 * button and icon bits are decoded separately into a look, the box runs modally with it, and the
 * button pressed is mapped back to a dialog id.
 */
#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/WindowHost.h"

namespace qthost {

namespace {

// Win32 button sets beyond the three the program uses, for completeness of the mapping.
constexpr unsigned kAbortRetryIgnore = 0x2;
constexpr unsigned kYesNoCancel = 0x3;
constexpr unsigned kRetryCancel = 0x5;
// An icon value, compared under kIconMask, unlike the button sets above.
constexpr unsigned kIconHand = 0x10;

}  // namespace

MessageBoxLook LookOf(unsigned type) {
    namespace mb = platform::mb;
    MessageBoxLook look;
    // Buttons and icon are independent: 0x13 is kYesNoCancel with kIconHand, so Yes, No and Cancel
    // beside the critical icon.
    switch (type & mb::kButtonMask) {
        case mb::kOkCancel:
            // The default button stays OK, from the struct's initial value.
            look.buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case kAbortRetryIgnore:
            look.buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            look.defaultButton = QMessageBox::Abort;
            break;
        case kYesNoCancel:
            look.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            look.defaultButton = QMessageBox::Yes;
            break;
        case mb::kYesNo:
            look.buttons = QMessageBox::Yes | QMessageBox::No;
            look.defaultButton = QMessageBox::Yes;
            break;
        case kRetryCancel:
            look.buttons = QMessageBox::Retry | QMessageBox::Cancel;
            look.defaultButton = QMessageBox::Retry;
            break;
        // Plain OK and unknown button sets keep the initial look, a single OK button.
        default:
            break;
    }
    switch (type & mb::kIconMask) {
        case kIconHand:
            look.icon = QMessageBox::Critical;
            break;
        case mb::kIconQuestion:
            look.icon = QMessageBox::Question;
            break;
        case mb::kIconExclamation:
            look.icon = QMessageBox::Warning;
            break;
        case mb::kIconInformation:
            look.icon = QMessageBox::Information;
            break;
        default:
            // No known icon bits: the buttons decide. A bare 0x3 (kYesNoCancel) gets the question
            // icon, a bare 0x5 (kRetryCancel) the warning icon.
            look.icon =
                (type & mb::kButtonMask) == mb::kYesNo || (type & mb::kButtonMask) == kYesNoCancel
                    ? QMessageBox::Question
                    : QMessageBox::Warning;
            break;
    }
    return look;
}

int ResultOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return platform::kIdOk;
        case QMessageBox::Yes:
            return platform::kIdYes;
        case QMessageBox::No:
            return platform::kIdNo;
        case QMessageBox::Abort:
            // 3, 4 and 5 are Win32's IDABORT, IDRETRY and IDIGNORE.
            return 3;
        case QMessageBox::Retry:
            return 4;
        case QMessageBox::Ignore:
            return 5;
        // Takes Cancel itself and also any button LookOf never offers.
        default:
            return platform::kIdCancel;
    }
}

QString ProgramTitle() {
    // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int RunMessageBox(QWidget* parent, const std::wstring& text, unsigned type) {
    const MessageBoxLook look = LookOf(type);
    QString body = QString::fromStdWString(text);
    // Qt's line end is a single LF, while the program's texts may carry CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(look.icon, ProgramTitle(), body, look.buttons, parent);
    box.setDefaultButton(look.defaultButton);
    // Without this QMessageBox guesses the format, and a text that looks like HTML would lose its
    // tags instead of showing them.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // The button belongs to the box, so it is translated before the box goes out of scope.
    QAbstractButton* clicked = box.clickedButton();
    // Closing the box without a button counts as its escape button.
    return ResultOf(clicked != nullptr ? box.standardButton(clicked) : QMessageBox::Cancel);
}

}  // namespace qthost
