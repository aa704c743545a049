// The Qt program as qt/main.cpp builds it, with the benchmarks' hooks, none of which is in the
// shipped program:
//   --port NAME        picks a link choice (e.g. COM1) right after the window opens, as an
//                      operator would in the link choice box (the program starts on "USB");
//   --save-log PATH    once the poll cycle runs, clicks "Save log", answers the save dialog
//                      with PATH and times the download from the dialog's OK to the end of
//                      the handler; --downloads N runs (default 3), the median is printed;
//   --keys N           once the poll cycle runs, clicks ">" N times at random moments, each
//                      click queued from another thread as the desktop queues a user's click,
//                      and with --sim-trace FILE (quivelta-sim --trace FILE --trace-times)
//                      prints the time from each click to the key's frame at the simulator;
//   --chart            opens the live chart from the window menu, as an operator would, before
//                      anything is measured (the menu has it in the service layout).
// The key measurement also prints how long the window's timer events (the poll ticks) kept it
// from handling anything else. The program ends when the measurements are done.
//
// usage: quivelta-bench-window [--port NAME] [--chart] [--save-log PATH [--downloads N]]
//                              [--keys N --sim-trace FILE] [arguments of QuiveltaUSB]
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Artwork.h"
#include "LiveChartWindow.h"
#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtApplicationShell.h"
#include "QtWindowHost.h"
#include "app/QuiveltaUSBApp.h"
#include "window/ControlIds.h"

namespace {

constexpr unsigned kKeyRightCode = 0x12;
constexpr int kReadyLimitMs = 60000;
constexpr int kSettleMs = 1000;  // poll cycle between two measurements
constexpr int kAnswerMs = 300;   // from the save dialog showing to its OK

// CPU time of the calling thread.
std::uint64_t ThreadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Times every timer event the window handles: a poll tick blocks the window for as long. The
// window's own timers (the poll cycle's) are kept apart from the others (the chart's picture,
// Qt's own), each timer named by its class and object name.
class TimedApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing || event->type() != QEvent::Timer) return QApplication::notify(receiver, event);
        QByteArray name = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        if (!objectName.isEmpty()) name += ':' + objectName.toUtf8().replace(' ', '_');
        const std::uint64_t start = NowUs(), cpuStart = ThreadCpuUs();
        const bool result = QApplication::notify(receiver, event);
        const auto spent = static_cast<double>(NowUs() - start);
        Timed& timed = objectName.startsWith(QStringLiteral("window timer")) ? window : others;
        timed.us.push_back(spent);
        if (spent > timed.slowestUs) {
            timed.slowestUs = spent;
            timed.slowestCpuUs = static_cast<double>(ThreadCpuUs() - cpuStart);
            timed.slowest = name;
        }
        return result;
    }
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

struct Options {
    QString port;
    bool chart = false;
    QString saveLog;
    int downloads = 3;
    int keys = 0;
    std::string simTrace;
};

QString TakeOption(QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) return {};
    QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

// Opens the live chart through the window menu's item; false when the menu has none.
bool OpenLiveChart(qthost::QtWindowHost& host) {
    for (QAction* action : host.Window().WindowMenu().actions()) {
        if (action->text() == QStringLiteral("Live chart...")) {
            action->trigger();
            return host.LiveChart() != nullptr;
        }
    }
    return false;
}

// Runs the event loop for `ms`.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds; false after `limitMs`.
template <typename Done>
bool RunUntil(Done done, int limitMs) {
    const std::uint64_t end = NowUs() + static_cast<std::uint64_t>(limitMs) * 1000;
    while (!done()) {
        if (NowUs() > end) return false;
        Settle(20);
    }
    return true;
}

// Waits until the poll cycle has read the record count: "Save log", enabled in the form as
// loaded, is disabled by the first poll tick and enabled again once the cleaner has records.
bool WaitForPollCycle(qthost::QtWindowHost& host) {
    QWidget* saveLog = host.Widget(ids::kSaveLog);
    return saveLog != nullptr &&
           RunUntil([saveLog] { return !saveLog->isEnabled(); }, kReadyLimitMs) &&
           RunUntil([saveLog] { return saveLog->isEnabled(); }, kReadyLimitMs);
}

// `ticks` for the window's timers, the poll ticks; `timers` for the others.
void PrintTicks(const TimedApplication& application) {
    for (const auto& [what, timed] :
         {std::pair{"ticks", &application.window}, std::pair{"timers", &application.others}}) {
        std::printf(
            "%s count=%zu median_us=%.0f p90_us=%.0f max_us=%.0f max_cpu_us=%.0f "
            "slowest=%s\n",
            what, timed->us.size(), Percentile(timed->us, 0.5), Percentile(timed->us, 0.9),
            Percentile(timed->us, 1.0), timed->slowestCpuUs, timed->slowest.constData());
    }
}

// Save log, answered with `path`, `runs` times; prints the median time from the dialog's OK
// to the end of the download.
bool MeasureSaveLog(qthost::QtWindowHost& host, const QString& path, int runs) {
    auto* button = qobject_cast<QAbstractButton*>(host.Widget(ids::kSaveLog));
    if (button == nullptr) return false;
    if (!WaitForPollCycle(host)) return false;
    std::vector<double> walls;
    for (int i = 0; i < runs; ++i) {
        std::remove(path.toLocal8Bit().constData());
        if (!RunUntil([button] { return button->isEnabled(); }, kReadyLimitMs)) return false;
        std::uint64_t accepted = 0;
        // Answers the modal save dialog a moment after it shows, as a quick hand would: the
        // poll ticks held back while the dialog was being built have run by then. The click
        // below returns after the download has ended.
        std::function<void()> answer = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                QTimer::singleShot(5, answer);
                return;
            }
            QTimer::singleShot(kAnswerMs, dialog, [&, dialog] {
                // A dialog leaves its name box as typed while the box has the focus.
                if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
                dialog->selectFile(path);
                accepted = NowUs();
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, through QDialog
            });
        };
        QTimer::singleShot(0, answer);
        button->click();
        const std::uint64_t ended = NowUs();
        if (accepted == 0) return false;
        walls.push_back(static_cast<double>(ended - accepted));
        Settle(kSettleMs);
    }
    std::printf("savelog runs=%zu wall_us=%.0f min_us=%.0f max_us=%.0f\n", walls.size(),
                Percentile(walls, 0.5), Percentile(walls, 0.0), Percentile(walls, 1.0));
    return true;
}

// The receive times of the key frames the simulator traced.
std::vector<std::uint64_t> KeyFrameTimes(const std::string& trace) {
    std::vector<std::uint64_t> times;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::uint64_t at = 0;
        std::string link;
        unsigned code = 0;
        if (fields >> at >> link >> std::hex >> code && code == kKeyRightCode) times.push_back(at);
    }
    return times;
}

// ">" clicked `presses` times at random moments while the poll cycle runs; prints the time from
// each click to the key's frame at the simulator.
bool MeasureKeys(TimedApplication& application, qthost::QtWindowHost& host, int presses,
                 const std::string& trace) {
    auto* button = qobject_cast<QAbstractButton*>(host.Widget(ids::kKeyRight));
    if (button == nullptr || !WaitForPollCycle(host)) return false;
    // An open chart draws its first picture (fonts, glyphs, the whole picture) with the first
    // round of values: once, as a window paints first when it opens; the poll cycle is timed
    // after it.
    if (const qthost::LiveChartWindow* chart = host.LiveChart()) {
        if (!RunUntil([chart] { return chart->Values().Rounds().size() >= 2; }, kReadyLimitMs))
            return false;
    }
    Settle(kSettleMs);
    const std::size_t before = KeyFrameTimes(trace).size();

    std::vector<std::uint64_t> clicks;
    bool done = false;
    application.timing = true;
    std::thread user([&] {
        std::mt19937 random(12345);
        // Apart by more than the 300 ms a key press holds the poll timer back, at no fixed
        // phase of the 100 ms poll cycle.
        std::uniform_int_distribution<int> pause(350, 750);
        for (int i = 0; i < presses; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            clicks.push_back(NowUs());
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            button, [&done] { done = true; }, Qt::QueuedConnection);
    });
    RunUntil([&done] { return done; }, presses * 1000 + kReadyLimitMs);
    user.join();
    Settle(kSettleMs);
    application.timing = false;

    std::vector<std::uint64_t> frames = KeyFrameTimes(trace);
    if (frames.size() < before + clicks.size()) {
        std::fprintf(stderr, "quivelta-bench-window: %zu key frames for %zu clicks\n",
                     frames.size() - before, clicks.size());
        return false;
    }
    std::vector<double> latencies;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const std::uint64_t frame = frames[before + i];
        latencies.push_back(frame > clicks[i] ? static_cast<double>(frame - clicks[i]) : 0.0);
    }
    std::printf("keys presses=%zu median_us=%.0f p90_us=%.0f max_us=%.0f\n", latencies.size(),
                Percentile(latencies, 0.5), Percentile(latencies, 0.9), Percentile(latencies, 1.0));
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    TimedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiveltaUSB"));
    QApplication::setWindowIcon(qthost::AppIcon());

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    Options options;
    options.port = TakeOption(arguments, QStringLiteral("--port"));
    options.chart = arguments.removeAll(QStringLiteral("--chart")) > 0;
    options.saveLog = TakeOption(arguments, QStringLiteral("--save-log"));
    if (const QString n = TakeOption(arguments, QStringLiteral("--downloads")); !n.isEmpty())
        options.downloads = std::max(1, n.toInt());
    options.keys = TakeOption(arguments, QStringLiteral("--keys")).toInt();
    options.simTrace = TakeOption(arguments, QStringLiteral("--sim-trace")).toStdString();
    if (options.keys > 0 && options.simTrace.empty()) {
        std::fprintf(stderr, "quivelta-bench-window: --keys needs --sim-trace\n");
        return 2;
    }

    qthost::QtWindowHost host;
    posix::PosixClock clock;
    posix::PosixSerialPorts serialPorts;
    posix::PosixHidBus hidBus;
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    qthost::QtApplicationShell shell(host);
    CQuiveltaUSBApp app(shell, platform, arguments.join(QLatin1Char(' ')).toStdWString());
    int status = 0;
    // Runs once the window's event loop has started, before the first poll tick.
    QTimer::singleShot(0, [&] {
        if (!options.port.isEmpty()) {
            auto* choice = qobject_cast<QComboBox*>(host.Widget(ids::kPort));
            const int index = choice == nullptr ? -1 : choice->findText(options.port);
            if (index >= 0) {
                choice->setCurrentIndex(index);
                emit choice->activated(index);
            }
        }
        bool measured = !options.chart || OpenLiveChart(host);
        if (!measured) std::fprintf(stderr, "quivelta-bench-window: no live chart to open\n");
        if (measured && options.saveLog.isEmpty() && options.keys == 0) return;
        if (measured && !options.saveLog.isEmpty())
            measured = MeasureSaveLog(host, options.saveLog, options.downloads);
        if (measured && options.keys > 0)
            measured = MeasureKeys(application, host, options.keys, options.simTrace);
        if (measured && options.keys > 0) PrintTicks(application);
        if (!measured) {
            std::fprintf(stderr, "quivelta-bench-window: the measurement did not complete\n");
            status = 1;
        }
        std::fflush(stdout);
        if (auto* close = qobject_cast<QAbstractButton*>(host.Widget(ids::kClose))) close->click();
    });
    app.InitInstance();
    return status;
}
