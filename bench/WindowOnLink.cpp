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
//                      anything is measured (the menu has it in the service layout);
//   --chart-phases N   N pairs of phases of --phase-seconds S (default 10), the live chart
//                      closed in one and open in the other, with --phase-keys ">" clicked all
//                      the while: the process's CPU share and the longest poll ticks of each.
// The key measurement also prints how long the window's timer events (the poll ticks) kept it
// from handling anything else. The program ends when the measurements are done.
//
// usage: quivelta-bench-window [--port NAME] [--chart] [--save-log PATH [--downloads N]]
//                              [--keys N --sim-trace FILE]
//                              [--chart-phases N [--phase-seconds S] [--phase-keys]]
//                              [arguments of QuiveltaUSB]
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Artwork.h"
#include "ChartPhases.h"
#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtApplicationShell.h"
#include "QtWindowHost.h"
#include "app/QuiveltaUSBApp.h"
#include "window/ControlIds.h"

namespace {

using namespace bench;

constexpr unsigned kKeyRightCode = 0x12;
constexpr int kSettleMs = 1000;  // poll cycle between two measurements
constexpr int kAnswerMs = 300;   // from the save dialog showing to its OK

struct Options {
    QString port;
    bool chart = false;
    QString saveLog;
    int downloads = 3;
    int keys = 0;
    std::string simTrace;
    int chartPhases = 0;  // pairs
    int phaseSeconds = 10;
    bool phaseKeys = false;
};

QString TakeOption(QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) return {};
    QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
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
    Settle(kSettleMs);
    const std::size_t before = KeyFrameTimes(trace).size();

    std::vector<std::uint64_t> clicks;
    application.timing = true;
    {
        Clicker clicker(*button, presses, [&clicks](std::uint64_t at) { clicks.push_back(at); });
        RunUntil([&clicker] { return clicker.Done(); }, presses * 1000 + kReadyLimitMs);
    }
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
    options.chartPhases = TakeOption(arguments, QStringLiteral("--chart-phases")).toInt();
    if (const QString n = TakeOption(arguments, QStringLiteral("--phase-seconds")); !n.isEmpty())
        options.phaseSeconds = std::max(1, n.toInt());
    options.phaseKeys = arguments.removeAll(QStringLiteral("--phase-keys")) > 0;
    if (options.keys > 0 && options.simTrace.empty()) {
        std::fprintf(stderr, "quivelta-bench-window: --keys needs --sim-trace\n");
        return 2;
    }

    posix::PosixClock clock;
    qthost::QtWindowHost host(clock);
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
        if (measured && options.saveLog.isEmpty() && options.keys == 0 && options.chartPhases == 0)
            return;
        if (measured && !options.saveLog.isEmpty())
            measured = MeasureSaveLog(host, options.saveLog, options.downloads);
        if (measured && options.keys > 0)
            measured = MeasureKeys(application, host, options.keys, options.simTrace);
        if (measured && options.keys > 0) PrintTicks(application);
        if (measured && options.chartPhases > 0)
            measured = MeasureChartPhases(application, host, options.chartPhases,
                                          options.phaseSeconds * 1000, options.phaseKeys);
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
