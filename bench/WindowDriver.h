// What the window benchmarks share: a QApplication that times the timer events, and the ways a
// driver waits for and works the window as an operator would.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QAbstractButton;

namespace qthost {
class QtWindowHost;
}

namespace bench {

inline constexpr int kReadyLimitMs = 60000;

// Steady time and the calling thread's CPU time, in microseconds.
std::uint64_t NowUs();
std::uint64_t ThreadCpuUs();
// CPU time of the whole process, all its threads, in microseconds.
std::uint64_t ProcessCpuUs();

// The value at `fraction` (0 to 1) of the sorted values; 0 when there are none.
double Percentile(std::vector<double> values, double fraction);

// Times every timer event the window handles: a poll tick blocks the window for as long. The
// window's own timers (the poll cycle's) are kept apart from the others (the chart's picture,
// Qt's own), each timer named by its class and object name.
class TimedApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    struct Timed {
        std::vector<double> us;
        double slowestUs = 0;
        double slowestCpuUs = 0;  // the CPU time the window's thread spent in it
        QByteArray slowest;       // the timer whose event took longest
    };
    bool timing = false;
    Timed window;
    Timed others;
};

// Runs the event loop for `ms`.
void Settle(int ms);

// Runs the event loop until `done` holds; false after `limitMs`.
bool RunUntil(const std::function<bool()>& done, int limitMs);

// Waits until the poll cycle has read the record count; at any time, as often as need be.
bool WaitForPollCycle(qthost::QtWindowHost& host);

// Opens the live chart through the window menu's item and waits for its first picture (fonts,
// glyphs, the whole picture), which comes once, as a window paints first when it opens; false
// when the menu has no such item or no picture comes.
bool OpenLiveChart(qthost::QtWindowHost& host);

// Clicks `button` from another thread at random moments, as the desktop queues a user's clicks,
// apart by more than the 300 ms a key press holds the poll timer back and at no fixed phase of
// the 100 ms poll cycle, until `presses` clicks or Stop. `clicked` is called on that thread
// with each click's time.
class Clicker {
  public:
    Clicker(QAbstractButton& button, int presses, std::function<void(std::uint64_t)> clicked = {});
    ~Clicker();
    Clicker(const Clicker&) = delete;
    Clicker& operator=(const Clicker&) = delete;
    // True once the window has handled the last click.
    bool Done() const { return *m_done; }
    void Stop();

  private:
    std::atomic<bool> m_stop{false};
    // Set by the window's thread, which may handle the last click after the clicker is gone.
    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
    std::thread m_thread;
};

}  // namespace bench
