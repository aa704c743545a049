// The window with the real Linux backends against the simulator program, over each link:
// connecting, the start-up sequence, the poll cycle, a write-back, a saved cycle log, and the
// simulator killed in the middle of a download. Real time runs here; the tests wait for what
// the window shows, with generous bounds, and measure no durations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PosixClock.h"
#include "PosixFileSystem.h"
#include "PosixHidBus.h"
#include "PosixSerialPorts.h"
#include "QtWindowHost.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "window/ControlIds.h"
#include "window/QuiveltaUSBDlg.h"

namespace {

constexpr int kWaitMs = 60000;
constexpr const char* kEsn = "QV20077";

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

enum class Link { kSerial, kUsb };

class EndToEndTest : public ::testing::TestWithParam<Link> {
  protected:
    void TearDown() override {
        answerer.stop();
        if (dlg) dlg->DestroyWindow();
        if (host) host->Connect(nullptr, nullptr);
        sim.Stop();
        for (const char* name : {"QUIVELTA_COM1", "QUIVELTA_SYSFS_ROOT", "QUIVELTA_DEV_ROOT"}) {
            unsetenv(name);
        }
    }

    std::vector<std::string> SimArguments(const std::vector<std::string>& extra) const {
        std::vector<std::string> arguments = {
            "--state-dir", dir / "state", "--serial-link",
            dir / "com1",  "--trace",     dir / "trace.txt",
            "--esn",       kEsn,          GetParam() == Link::kSerial ? "--no-usb" : "--no-serial"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    // Starts the simulator and the window in the service layout on the link under test.
    void Start(const std::vector<std::string>& simExtra) {
        simArguments = SimArguments(simExtra);
        ASSERT_TRUE(sim.Start(simArguments));
        for (const auto& [name, value] : sim.Environment()) setenv(name.c_str(), value.c_str(), 1);
        hidBus = std::make_unique<posix::PosixHidBus>();
        host = std::make_unique<qthost::QtWindowHost>();
        platform = std::make_unique<platform::Platform>(
            platform::Platform{*host, clock, serialPorts, *hidBus, files, codec});
        dlg = std::make_unique<CQuiveltaUSBDlg>(*platform, L"obTuFenqQvpYd");
        host->Connect([this](const Message& m) { return dlg->Dispatch(m); },
                      [this] { dlg->OnCancel(); });
        dlg->OnInitDialog();
        host->FinishInitialisation();
        host->Window().show();
        if (GetParam() == Link::kSerial) {
            auto* port = qobject_cast<QComboBox*>(host->Widget(ids::kPort));
            port->setCurrentIndex(1);
            emit port->activated(1);  // the operator picks "COM1"
        }
        QObject::connect(&answerer, &QTimer::timeout, [this] { AnswerModal(); });
        QObject::connect(qobject_cast<QTextEdit*>(host->Widget(ids::kDisplay)),
                         &QTextEdit::textChanged, [this] { WatchDisplay(); });
        answerer.start(20);
    }

    // Lets a test act the moment the display shows a text.
    void WatchDisplay() {
        if (onDisplay && DisplayText().startsWith(onDisplayText)) {
            auto act = std::move(onDisplay);
            onDisplay = nullptr;
            act();
        }
    }

    // Answers whatever modal box is open: Yes or OK to questions, the test's path to the
    // save dialog.
    void AnswerModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text());
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
        } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
            save->selectFile(QString::fromStdString(savePath));
            QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
        }
    }

    QString DisplayText() const {
        return qobject_cast<QTextEdit*>(host->Widget(ids::kDisplay))->toPlainText();
    }
    QString Text(int id) const { return QString::fromStdWString(host->GetText(id)); }
    bool WaitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, kWaitMs);
    }
    // The start-up sequence has read the cleaner out and the poll cycle mirrors its display.
    bool WaitForReadOut() {
        return WaitFor([this] {
            return Text(ids::kEsn) == QLatin1String(kEsn) && DisplayText().startsWith("Ready");
        });
    }
    std::string Trace() const { return Contents(dir / "trace.txt"); }
    std::string LinkName() const { return GetParam() == Link::kSerial ? "serial" : "usb"; }

    TempDir dir;
    SimProcess sim;
    std::vector<std::string> simArguments;
    posix::PosixClock clock;
    posix::PosixSerialPorts serialPorts;
    std::unique_ptr<posix::PosixHidBus> hidBus;
    posix::PosixFileSystem files;
    platform::Windows1252Codec codec;
    std::unique_ptr<qthost::QtWindowHost> host;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<CQuiveltaUSBDlg> dlg;
    QTimer answerer;
    std::string savePath;
    std::vector<QString> boxes;
    QString onDisplayText;
    std::function<void()> onDisplay;
};

TEST_P(EndToEndTest, ConnectsReadsOutAndPolls) {
    Start({});
    ASSERT_TRUE(WaitForReadOut()) << "display: " << DisplayText().toStdString();
    EXPECT_EQ(Text(ids::kHsLimit), QStringLiteral("85"));
    EXPECT_EQ(Text(ids::kFirmware), QStringLiteral("QV 2.13 Dec 2025"));
    // The poll cycle brings the live values of the service layout.
    EXPECT_TRUE(
        WaitFor([this] { return Text(ids::kPcbTemp) == QString::fromUtf8("31.5\u00B0C"); }));
    EXPECT_TRUE(WaitFor([this] { return Text(ids::kFrequency) == QStringLiteral("40150"); }));
    const std::string log =
        host->GetText(ids::kLogBox).empty()
            ? std::string()
            : QString::fromStdWString(host->GetText(ids::kLogBox)).toStdString();
    EXPECT_NE(log.find(GetParam() == Link::kSerial ? "Com port successfully connected"
                                                   : "HID successfully connected"),
              std::string::npos)
        << log;
}

TEST_P(EndToEndTest, SettingWrittenBackAndSavedToFlash) {
    Start({});
    ASSERT_TRUE(WaitForReadOut());
    qobject_cast<QLineEdit*>(host->Widget(ids::kHsLimit))->setText(QStringLiteral("90"));
    QTest::mouseClick(host->Widget(ids::kSaveAll), Qt::LeftButton);
    const std::string set = LinkName() + " 02 5a 00";
    const std::string save = LinkName() + " 0b";
    ASSERT_TRUE(WaitFor([&] {
        const std::string trace = Trace();
        const std::size_t at = trace.find(set);
        return at != std::string::npos && trace.find(save, at) != std::string::npos;
    })) << Trace();
    // The cleaner keeps the new value: the next read shows it.
    QTest::mouseClick(host->Widget(ids::kGetHsLimit), Qt::LeftButton);
    EXPECT_EQ(Text(ids::kHsLimit), QStringLiteral("90"));
}

TEST_P(EndToEndTest, CycleLogSavedByteForByte) {
    const std::string first = "Cycle 0001  01/01/26 08:00\r\nSet 45C 10min\r\n";
    const std::string full(500, 'F');  // fills its slot: no zero byte ends it
    const std::string last =
        "Cycle 0003 \xB0"
        "C\r\n";
    Start({"--records", "0", "--record", first, "--record", full, "--record",
           "Cycle 0003 \\xB0C\\r\\n"});
    ASSERT_TRUE(WaitForReadOut());
    ASSERT_TRUE(WaitFor([this] { return Text(ids::kRecords) == QStringLiteral("3"); }));
    savePath = dir / "cycles.txt";
    QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton);  // runs the whole download
    EXPECT_EQ(Contents(savePath),
              std::string("Serial number ") + kEsn + "\r\n\r\n" + first + full + last);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
}

TEST_P(EndToEndTest, SimulatorKilledMidDownloadAndStartedAgain) {
    std::vector<std::string> records;
    for (int i = 0; i < 8; ++i) {
        records.push_back("--record");
        records.push_back("Cycle " + std::to_string(i) + " done\\r\\n");
    }
    records.insert(records.begin(), {"--records", "0"});
    Start(records);
    ASSERT_TRUE(WaitForReadOut());
    ASSERT_TRUE(WaitFor([this] { return Text(ids::kRecords) == QStringLiteral("8"); }));
    savePath = dir / "partial.txt";
    // At the pump point before record 3 the cleaner goes; a new one comes up at the same place.
    onDisplayText = QStringLiteral("Fetching  3");
    onDisplay = [this] {
        sim.Kill();
        ASSERT_TRUE(sim.Start(simArguments));
    };
    QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton);
    ASSERT_FALSE(onDisplay) << "the download never reached record 3";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString(),
              "Sorry, transmission was corrupted and log was not completely retrieved. Please try "
              "again");
    EXPECT_EQ(Contents(savePath), std::string("Serial number ") + kEsn +
                                      "\r\n\r\nCycle 0 done\r\nCycle 1 done\r\nCycle 2 done\r\n");
    // The window finds the new cleaner by itself.
    EXPECT_TRUE(WaitForReadOut()) << "display: " << DisplayText().toStdString();
    EXPECT_TRUE(host->Widget(ids::kClose)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Links, EndToEndTest, ::testing::Values(Link::kSerial, Link::kUsb),
                         [](const ::testing::TestParamInfo<Link>& param) {
                             return param.param == Link::kSerial ? "Serial" : "Usb";
                         });

}  // namespace
