#include "FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qthost {

namespace {

constexpr double kDefaultRefreshHz = 60;

}  // namespace

FramePacer::FramePacer(QWidget& window) : QObject(&window), m_window(window) {
    m_held.setSingleShot(true);
    m_held.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_held, &QTimer::timeout, this, [this] { PaintHeld(); });
    window.installEventFilter(this);
}

qint64 FramePacer::FrameIntervalMs() const {
    const QScreen* screen = m_window.screen();
    const double hz =
        screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : kDefaultRefreshHz;
    return std::max({qint64{1}, static_cast<qint64>(1000.0 / hz), m_leastIntervalMs});
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    // Qt posts one update request for all the changes since the last paint and asks for no
    // other until it has been handled; a held request is sent on when the frame is over.
    if (watched != &m_window || event->type() != QEvent::UpdateRequest) return false;
    if (m_held.isActive()) return true;
    const qint64 interval = FrameIntervalMs();
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < interval) {
        m_held.start(static_cast<int>(interval - m_sincePaint.elapsed()));
        return true;
    }
    m_sincePaint.start();
    if (beforePaint) beforePaint();
    return false;
}

void FramePacer::PaintHeld() {
    // The filter lets the request through and starts the next frame.
    m_sincePaint.invalidate();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&m_window, &request);
}

}  // namespace qthost
