// The window with the real Linux backends against the simulator program, over each link:
// connecting, the start-up sequence, the poll cycle, a write-back, a saved cycle log, and the
// simulator killed in the middle of a download. Real time runs here; the tests wait for what
// the window shows, with generous bounds, and measure no durations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>
#include <functional>

#include "LinkedWindowTest.h"
#include "window/ControlIds.h"

namespace {

constexpr int kWaitMs = 60000;

// How many trace lines begin with `head` (a link and a command code).
std::size_t Occurrences(const std::string& trace, const std::string& head) {
    std::size_t count = 0;
    for (std::size_t at = trace.find(head); at != std::string::npos;
         at = trace.find(head, at + 1)) {
        const std::size_t end = at + head.size();
        if ((at == 0 || trace[at - 1] == '\n') &&
            (end == trace.size() || trace[end] == ' ' || trace[end] == '\n')) {
            ++count;
        }
    }
    return count;
}

class EndToEndTest : public LinkedWindowTest, public ::testing::WithParamInterface<Link> {
  protected:
    EndToEndTest() : LinkedWindowTest(GetParam(), kWaitMs) {}

    // Starts the simulator and the window in the service layout on the link under test.
    void Start(const std::vector<std::string>& simExtra) {
        ASSERT_TRUE(StartSimulator(simExtra));
        StartWindow();
    }

    // The start-up sequence has read the cleaner out and the poll cycle mirrors its display.
    bool WaitForReadOut() {
        return WaitFor([this] {
            return Text(ids::kEsn) == QLatin1String(kEsn) && DisplayText().startsWith("Ready");
        });
    }
};

// quivelta run beside the window on the window's cleaner is refused by name, and the window's
// exchanges stay its own: it goes on polling without a reply missed.
TEST_P(EndToEndTest, CommandLineRefusedWhileTheWindowHoldsTheCleaner) {
    Start({});
    ASSERT_TRUE(WaitForReadOut()) << "display: " << DisplayText().toStdString();
    const std::string err = dir / "quivelta-err.txt";
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execl(QUIVELTA_PROGRAM, QUIVELTA_PROGRAM, "--port", Serial() ? "COM1" : "USB", "info",
              nullptr);
        _exit(127);
    }
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
    const std::string device =
        Serial() ? "COM1" : sim.Environment().at("QUIVELTA_DEV_ROOT") + "/hidraw1";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    if (Serial()) {
        // The port's lock file names the holder: this test's window.
        const std::string said = Contents(err);
        EXPECT_EQ(said.rfind("quivelta: COM1 is in use by ", 0), 0u) << said;
        EXPECT_TRUE(said.ends_with(" (process " + std::to_string(getpid()) + ")\n")) << said;
    } else {
        EXPECT_EQ(Contents(err), "quivelta: " + device + " is in use by another program\n");
    }
    EXPECT_TRUE(dlg->IsLinkOpen());
    EXPECT_EQ(dlg->m_nTimeouts, 0);
    EXPECT_EQ(Text(ids::kEsn), QLatin1String(kEsn));
    EXPECT_TRUE(DisplayText().startsWith("Ready")) << DisplayText().toStdString();
}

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
    // The cleaner keeps the new value: the next read shows it. The box and the form's value
    // are cleared first, so only a reply from the cleaner can bring the 90 back.
    qobject_cast<QLineEdit*>(host->Widget(ids::kHsLimit))->clear();
    dlg->m_nHsLimit = 0;
    const std::string get = LinkName() + " 03";
    const std::size_t readsBefore = Occurrences(Trace(), get);
    // The buttons follow the link again once the write-back's poll cycle has run.
    ASSERT_TRUE(WaitFor([this] { return host->Widget(ids::kGetHsLimit)->isEnabled(); }));
    QTest::mouseClick(host->Widget(ids::kGetHsLimit), Qt::LeftButton);
    EXPECT_EQ(Text(ids::kHsLimit), QStringLiteral("90"));
    EXPECT_TRUE(WaitFor([&] { return Occurrences(Trace(), get) > readsBefore; })) << Trace();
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
    ASSERT_TRUE(OnDisplay(
        QStringLiteral("Fetching  3"),
        [this] {
            sim.Kill();
            ASSERT_TRUE(sim.Start(simArguments));
        },
        [this] { QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton); }))
        << "the download never reached record 3";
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
