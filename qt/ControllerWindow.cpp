#include "ControllerWindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace qthost {

ControllerWindow::ControllerWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("controllerWindow"));
    m_menu->setObjectName(QStringLiteral("windowMenu"));
    m_menu->setSeparatorsCollapsible(false);
}

void ControllerWindow::reject() {
    // The dialog ends itself (done()) when it agrees; a refused close leaves the window open.
    if (onCancel) onCancel();
}

void ControllerWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->exec(event->globalPos());
}

void ControllerWindow::paintEvent(QPaintEvent* event) {
    if (onPaint) {
        QPainter painter(this);
        if (onPaint(painter)) return;
    }
    QDialog::paintEvent(event);
}

}  // namespace qthost
