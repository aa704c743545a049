/*
 * Lays two auto-repeating arrow buttons side by side and reports their clicks through onDelta; it
 * keeps no position itself, so the receiver applies the change.
 */
#include "UpDownControl.h"

#include <QToolButton>

namespace qthost {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent),
      m_left(MakeArrow(this, Qt::LeftArrow)),
      m_right(MakeArrow(this, Qt::RightArrow)) {
    QObject::connect(m_left, &QToolButton::clicked, this, [this] {
        if (onDelta) onDelta(+1);
    });
    QObject::connect(m_right, &QToolButton::clicked, this, [this] {
        if (onDelta) onDelta(-1);
    });
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    const int half = width() / 2;
    m_left->setGeometry(0, 0, half, height());
    // The right arrow takes the odd pixel: a width of 129 splits into 64 and 65.
    m_right->setGeometry(half, 0, width() - half, height());
}

}  // namespace qthost
