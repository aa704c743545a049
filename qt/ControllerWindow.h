// The top-level window of the controller dialog. It turns the window system's requests into
// the dialog's: Escape and the close button ask to cancel (the dialog decides whether it ends),
// a right click opens the window menu, painting is offered to the dialog first.
#pragma once

#include <QDialog>
#include <functional>

class QMenu;
class QPainter;

namespace qthost {

class ControllerWindow final : public QDialog {
  public:
    ControllerWindow();

    // Asked for Escape, the window manager's close and the menu's Close.
    std::function<void()> onCancel;
    // Offered every paint first; true when it painted the window itself.
    std::function<bool(QPainter&)> onPaint;

    // The window menu: where Linux puts what a Windows program adds to its system menu.
    QMenu& WindowMenu() { return *m_menu; }

    void reject() override;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QMenu* m_menu;
};

}  // namespace qthost
