/*
 * Keeps one QTimer per id, created on its first Start and reused afterwards, and passes each
 * expiry to onFire.
 */
#include "TimerDriver.h"

namespace qthost {

void QtTimerDriver::Start(unsigned id, unsigned periodMs) {
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Named, so a profile tells the window's timers from the others.
        timer->setObjectName(QStringLiteral("window timer %1").arg(id));
        // onFire is read at each expiry, so it may be set or replaced after Start.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            if (onFire) onFire(id);
        });
    }
    timer->start(static_cast<int>(periodMs));
}

void QtTimerDriver::Stop(unsigned id) {
    // The stopped timer stays in the map for the next Start.
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second->stop();
}

bool QtTimerDriver::IsRunning(unsigned id) const {
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

unsigned QtTimerDriver::Period(unsigned id) const {
    return IsRunning(id) ? static_cast<unsigned>(m_timers.at(id)->interval()) : 0u;
}

}  // namespace qthost
