// A horizontal up-down control: two arrow buttons that propose a change of position. As the
// Win32 control with its default range (100 down to 0), the right arrow proposes -1 and the
// left arrow +1. Holding an arrow repeats.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace qthost {

class UpDownControl final : public QWidget {
  public:
    explicit UpDownControl(QWidget* parent);

    // Called with the proposed change for every step.
    std::function<void(int delta)> onDelta;

    QToolButton* LeftArrow() const { return m_left; }
    QToolButton* RightArrow() const { return m_right; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* m_left;
    QToolButton* m_right;
};

}  // namespace qthost
