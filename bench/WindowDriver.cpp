/*
 * Measures how long the window's thread spends in timer events, and works the window while its
 * event loop keeps running. The waits build on each other: a nested event loop runs for a short
 * time, a condition is tested, and this repeats until it holds or the limit passes. Timers go on
 * firing during such a wait, so they are still timed while the application's flag is set. Clicks
 * come from a second thread, which only queues them for the window's thread to handle.
 */
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include "LiveChartWindow.h"
#include "QtWindowHost.h"
#include "window/ControlIds.h"

namespace bench {

std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Counts the calling thread alone, so two readings can be subtracted only when the same thread
// took both.
std::uint64_t ThreadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

std::uint64_t ProcessCpuUs() {
    // The process's CPU clock sums the run time of all its threads to the nanosecond, where user
    // and system times are counted in clock ticks.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 rounds to the nearest index: for 10 values and 0.95, 0.95 * 9 + 0.5 = 9.05 gives
    // index 9. The list is a copy, so sorting leaves the caller's order alone.
    const auto at =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    if (!timing || event->type() != QEvent::Timer) return QApplication::notify(receiver, event);
    // The names are taken before the event is delivered, because its handler may delete the
    // receiver. Spaces become underscores so that the name stays one word.
    QByteArray name = receiver->metaObject()->className();
    const QString objectName = receiver->objectName();
    if (!objectName.isEmpty()) name += ':' + objectName.toUtf8().replace(' ', '_');
    const std::uint64_t start = NowUs(), cpuStart = ThreadCpuUs();
    const bool result = QApplication::notify(receiver, event);
    const auto spent = static_cast<double>(NowUs() - start);
    Timed& timed = objectName.startsWith(QStringLiteral("window timer")) ? window : others;
    timed.us.push_back(spent);
    // The CPU time is kept for the slowest event only; set against the wall time, it tells working
    // from waiting.
    if (spent > timed.slowestUs) {
        timed.slowestUs = spent;
        timed.slowestCpuUs = static_cast<double>(ThreadCpuUs() - cpuStart);
        timed.slowest = name;
    }
    return result;
}

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunUntil(const std::function<bool()>& done, int limitMs) {
    const std::uint64_t end = NowUs() + static_cast<std::uint64_t>(limitMs) * 1000;
    // A condition that already holds returns at once. Otherwise it is tested about every 20 ms, so
    // success can be noticed that much late.
    while (!done()) {
        if (NowUs() > end) return false;
        Settle(20);
    }
    return true;
}

bool WaitForPollCycle(qthost::QtWindowHost& host) {
    // The start-up sequence after a connection fills the firmware box, and "Save log" is enabled
    // once the poll cycle has read a record count above 0. The form as loaded, before the first
    // tick, has "Save log" enabled and the firmware box empty.
    auto* firmware = qobject_cast<QLineEdit*>(host.Widget(ids::kFirmware));
    QWidget* saveLog = host.Widget(ids::kSaveLog);
    return firmware != nullptr && saveLog != nullptr &&
           RunUntil([=] { return !firmware->text().isEmpty() && saveLog->isEnabled(); },
                    kReadyLimitMs);
}

bool OpenLiveChart(qthost::QtWindowHost& host) {
    for (QAction* action : host.Window().WindowMenu().actions()) {
        if (action->text() != QStringLiteral("Live chart...")) continue;
        action->trigger();
        const qthost::LiveChartWindow* chart = host.LiveChart();
        return chart != nullptr &&
               RunUntil([chart] { return chart->Values().Rounds().size() >= 2; }, kReadyLimitMs);
    }
    return false;
}

// The thread starts in this initializer and uses m_stop and m_done at once, so m_thread has to
// stay the last member declared.
Clicker::Clicker(QAbstractButton& button, int presses, std::function<void(std::uint64_t)> clicked)
    : m_thread([this, &button, presses, clicked = std::move(clicked)] {
          // The fixed seed gives every run the same sequence of pauses.
          std::mt19937 random(12345);
          std::uniform_int_distribution<int> pause(350, 750);
          for (int i = 0; i < presses && !m_stop; ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
              // Tested again because Stop may have come during the pause.
              if (m_stop) break;
              // The time is taken before the click is queued, so a delay measured from it includes
              // the wait in the queue.
              if (clicked) clicked(NowUs());
              QMetaObject::invokeMethod(&button, "click", Qt::QueuedConnection);
          }
          // Queued behind the clicks to the same button, so it runs after them. It is sent after
          // an early stop too.
          QMetaObject::invokeMethod(
              &button, [done = m_done] { *done = true; }, Qt::QueuedConnection);
      }) {}

// The join may wait out a pause of up to 750 ms, and the button must exist until then.
Clicker::~Clicker() {
    Stop();
    m_thread.join();
}

void Clicker::Stop() {
    m_stop = true;
}

}  // namespace bench
