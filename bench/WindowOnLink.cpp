// The Qt program as qt/main.cpp builds it, with one addition for the benchmarks: the option
// "--port NAME" picks a link choice (e.g. COM1) right after the window opens, as an operator
// would in the link choice box, since the program itself always starts on "USB".
//
// usage: quivelta-bench-window [--port NAME] [arguments of QuiveltaUSB]
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTimer>
#include <csignal>

#include "Artwork.h"
#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtApplicationShell.h"
#include "QtWindowHost.h"
#include "app/QuiveltaUSBApp.h"
#include "window/ControlIds.h"

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiveltaUSB"));
    QApplication::setWindowIcon(qthost::AppIcon());

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    QString port;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--port"));
        at >= 0 && at + 1 < arguments.size()) {
        port = arguments.at(at + 1);
        arguments.remove(at, 2);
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
    if (!port.isEmpty()) {
        // Runs once the window's event loop has started, before the first poll tick.
        QTimer::singleShot(0, [&host, port] {
            auto* choice = qobject_cast<QComboBox*>(host.Widget(ids::kPort));
            const int index = choice == nullptr ? -1 : choice->findText(port);
            if (index < 0) return;
            choice->setCurrentIndex(index);
            emit choice->activated(index);
        });
    }
    app.InitInstance();
    return 0;
}
