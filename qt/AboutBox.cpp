/*
 * Builds the dialog anew on each call, runs it and destroys it on return, so nothing is kept
 * between two showings.
 */
#include "AboutBox.h"

#include <QDialog>
#include <QPushButton>

#include "Artwork.h"
#include "TemplateForm.h"
#include "app/QuiveltaUSBApp.h"
#include "platform/WindowHost.h"

namespace qthost {

void RunAboutBox(QWidget* parent) {
    QDialog box(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("aboutBox"));
    const TemplateForm form(box, CAboutDlg::Template());
    box.setWindowIcon(AppIcon());
    // If the template yields no OK push button, the box still opens and can be closed by its
    // frame.
    if (auto* ok = qobject_cast<QPushButton*>(form.Widget(platform::kIdOk))) {
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        ok->setFocus();
    }
    box.exec();
}

}  // namespace qthost
