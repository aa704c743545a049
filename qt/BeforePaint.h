// Runs a function before a widget paints, whatever asked for the paint (the window's frame, an
// immediate repaint, a picture taken of the widget): work that a paint must see done first.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

namespace qthost {

class BeforePaint final : public QObject {
  public:
    // Owned by `widget`.
    BeforePaint(QWidget& widget, std::function<void()> run)
        : QObject(&widget), m_run(std::move(run)) {
        widget.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) m_run();
        return false;
    }

  private:
    std::function<void()> m_run;
};

}  // namespace qthost
