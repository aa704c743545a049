/*
 * Runs the dialog against a separate simulator process, with the test driving both. StartSimulator
 * comes first, as it exports the device paths the simulator printed before StartWindow builds the
 * back ends and the dialog on them. From then on a repeating timer answers modal boxes from inside
 * their own event loops, so a click that opens one can still return. TearDown takes the parts down
 * in reverse.
 */
#include "LinkedWindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "window/ControlIds.h"

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void LinkedWindowTest::TearDown() {
    answerer.stop();
    if (dlg) dlg->DestroyWindow();
    // The callbacks capture this fixture and use dlg, which is destroyed before host because it is
    // declared after it, so they are dropped here.
    if (host) host->Connect(nullptr, nullptr);
    sim.Stop();
    // The environment belongs to the whole process, so the next test would otherwise see the paths
    // of a stopped simulator.
    for (const char* name : {"QUIVELTA_COM1", "QUIVELTA_SYSFS_ROOT", "QUIVELTA_DEV_ROOT"}) {
        unsetenv(name);
    }
}

std::vector<std::string> LinkedWindowTest::SimArguments(
    const std::vector<std::string>& extra) const {
    std::vector<std::string> arguments = {
        "--state-dir", dir / "state", "--serial-link",
        dir / "com1",  "--trace",     dir / "trace.txt",
        "--esn",       kEsn,          Serial() ? "--no-usb" : "--no-serial"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

bool LinkedWindowTest::StartSimulator(const std::vector<std::string>& extra) {
    simArguments = SimArguments(extra);
    if (!sim.Start(simArguments)) return false;
    for (const auto& [name, value] : sim.Environment()) setenv(name.c_str(), value.c_str(), 1);
    return true;
}

void LinkedWindowTest::StartWindow() {
    // The window opens in the service layout by the built-in unlock fragments.
    unsetenv("QUIVELTA_SERVICE_UNLOCK_FRAGMENTS");
    hidBus = std::make_unique<posix::PosixHidBus>();
    host = std::make_unique<qthost::QtWindowHost>(clock);
    platform = std::make_unique<platform::Platform>(
        platform::Platform{*host, clock, serialPorts, *hidBus, files, codec});
    dlg = std::make_unique<CQuiveltaUSBDlg>(*platform, L"obTuFenqQvpYd");
    host->Connect([this](const Message& m) { return dlg->Dispatch(m); },
                  [this] { dlg->OnCancel(); });
    dlg->OnInitDialog();
    host->FinishInitialisation();
    host->Window().show();
    if (Serial()) {
        auto* port = qobject_cast<QComboBox*>(host->Widget(ids::kPort));
        // Changing the index from code does not emit activated, so the signal is sent by hand
        // afterwards.
        port->setCurrentIndex(1);
        emit port->activated(1);  // the operator picks "COM1"
    }
    QObject::connect(&answerer, &QTimer::timeout, [this] { AnswerModal(); });
    answerer.start(20);
}

void LinkedWindowTest::AnswerModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (RecordsBox(box->text())) boxes.push_back(box->text());
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
    } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
        save->selectFile(QString::fromStdString(savePath));
        // Queued, so the dialog accepts after this slot has returned. Qt does not fire a timer
        // again while its handler is running, so a question opened by a direct accept would wait
        // for an answer that cannot come.
        QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
    }
}

QString LinkedWindowTest::DisplayText() const {
    return Text(ids::kDisplay).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool LinkedWindowTest::OnDisplay(const QString& text, const std::function<void()>& act,
                                 const std::function<void()>& during) {
    bool acted = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (acted || !DisplayText().startsWith(text)) return;
        // Set and stopped before act runs, so act happens at most once even if it runs the event
        // loop itself.
        acted = true;
        watch.stop();
        act();
    });
    watch.start();
    during();
    return acted;
}

bool LinkedWindowTest::WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, m_waitMs);
}
