// The window's timers. Starting an id that runs already restarts it with the new period, as
// SetTimer does. The Qt driver runs them on QTimers; tests put a driver in virtual time in
// its place.
#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace qthost {

class ITimerDriver {
  public:
    virtual ~ITimerDriver() = default;
    virtual void Start(unsigned id, unsigned periodMs) = 0;
    virtual void Stop(unsigned id) = 0;
    // Called for every expiry of a running timer.
    std::function<void(unsigned id)> onFire;
};

class QtTimerDriver final : public ITimerDriver {
  public:
    void Start(unsigned id, unsigned periodMs) override;
    void Stop(unsigned id) override;
    bool IsRunning(unsigned id) const;
    // The period of a running timer in milliseconds; 0 for none.
    unsigned Period(unsigned id) const;

  private:
    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
};

}  // namespace qthost
