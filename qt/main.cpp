// QuiveltaUSB for Linux: the controller window on Qt, the cleaner on a serial port or hidraw.
#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <memory>

#include "Artwork.h"
#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtApplicationShell.h"
#include "QtWindowHost.h"
#include "UdevMonitor.h"
#include "app/QuiveltaUSBApp.h"

int main(int argc, char* argv[]) {
    // A device that vanishes mid-write must fail the write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiveltaUSB"));
    QApplication::setApplicationVersion(QStringLiteral(QUIVELTA_VERSION));
    QApplication::setWindowIcon(qthost::AppIcon());

    // The command line without the program's own path; Qt has taken out its own options.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    posix::PosixClock clock;
    qthost::QtWindowHost host(clock);
    posix::PosixSerialPorts serialPorts;
    posix::PosixHidBus hidBus;
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    platform::Platform platform{host, clock, serialPorts, hidBus, files, codec};
    // Plugging: the window looks for cleaners again when one comes or goes.
    const std::unique_ptr<posix::UdevMonitor> monitor = posix::UdevMonitor::Create();
    std::unique_ptr<QSocketNotifier> plugging;
    if (monitor) {
        plugging = std::make_unique<QSocketNotifier>(monitor->Descriptor(), QSocketNotifier::Read);
        QObject::connect(plugging.get(), &QSocketNotifier::activated, [&monitor, &host] {
            const std::vector<platform::DeviceEvent> events = monitor->Wait(0);
            if (events.empty()) return;
            host.DeviceChanged(std::any_of(events.begin(), events.end(),
                                           [](const auto& event) { return event.arrival; }));
        });
    }
    qthost::QtApplicationShell shell(host);
    CQuiveltaUSBApp app(shell, platform, arguments.join(QLatin1Char(' ')).toStdWString());
    app.InitInstance();
    return 0;
}
