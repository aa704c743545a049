#include "ControllerWindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qthost {

namespace {

// With QUIVELTA_FIRST_PAINT_STAMP set, the first paint prints the monotonic clock in
// microseconds on standard error: the start-up benchmark measures from exec to this line.
void StampFirstPaint() {
    static bool stamped = false;
    if (stamped) return;
    stamped = true;
    if (std::getenv("QUIVELTA_FIRST_PAINT_STAMP") == nullptr) return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(now.count()));
    std::fflush(stderr);
}

}  // namespace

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
    StampFirstPaint();
    if (onPaint) {
        QPainter painter(this);
        if (onPaint(painter)) return;
    }
    QDialog::paintEvent(event);
}

}  // namespace qthost
