// Save log with the real Linux files over a log that another process holds with
// flock(LOCK_EX): the file stays byte for byte as it was and the operator is told, whether it
// was held before the save or taken while the log was fetched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "LinkedWindowTest.h"
#include "window/ControlIds.h"

namespace {

constexpr const char* kOpenFailed = "Failed to open file, log was not saved";
const std::string kOldLog("Serial number QV00001\r\n\r\nkept \x00\xFF\x80 bytes\r\n", 37);

// A process that holds a file with flock(LOCK_EX) until it is released.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Another program shares none of this one's open files (and none of their locks).
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != ready[1] && fd != release[0]) ::close(fd);
            }
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
            (void)!::write(ready[1], &locked, 1);
            char done = 0;
            (void)!::read(release[0], &done, 1);  // ends when the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char locked = 0;
        m_locked = ::read(ready[0], &locked, 1) == 1 && locked == 'L';
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (m_release >= 0) ::close(m_release);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Locked() const { return m_locked; }

  private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

class SaveLogHeldFileTest : public LinkedWindowTest {
  protected:
    SaveLogHeldFileTest() : LinkedWindowTest(Link::kSerial, 60000) {}

    void SetUp() override {
        ASSERT_TRUE(StartSimulator({"--records", "0", "--record", "Cycle 1\\r\\n", "--record",
                                    "Cycle 2\\r\\n", "--record", "Cycle 3\\r\\n"}));
        StartWindow();
        ASSERT_TRUE(WaitFor([this] {
            return Text(ids::kRecords) == QStringLiteral("3") &&
                   host->Widget(ids::kSaveLog)->isEnabled();
        }));
        savePath = dir / "cycles.txt";
        std::ofstream(savePath, std::ios::binary) << kOldLog;
    }

    // The files beside the log whose names begin with its own: none may stay behind.
    std::vector<std::string> StagingFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("cycles.txt.")) names.push_back(name);
        }
        return names;
    }
};

TEST_F(SaveLogHeldFileTest, HeldBeforeTheSaveNothingIsFetched) {
    LockHolder holder(savePath);
    ASSERT_TRUE(holder.Locked());
    const std::size_t traceBefore = Trace().size();

    QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton);

    // Held, the file does not count as there: no question, only the failure.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString(), kOpenFailed);
    EXPECT_EQ(Contents(savePath), kOldLog);
    EXPECT_EQ(StagingFiles(), std::vector<std::string>{});
    EXPECT_EQ(Trace().find("serial 0a", traceBefore), std::string::npos) << "a chunk was requested";
}

TEST_F(SaveLogHeldFileTest, TakenDuringTheDownloadIsNotReplaced) {
    std::unique_ptr<LockHolder> holder;
    ASSERT_TRUE(OnDisplay(
        QStringLiteral("Fetching  1"), [&] { holder = std::make_unique<LockHolder>(savePath); },
        [&] { QTest::mouseClick(host->Widget(ids::kSaveLog), Qt::LeftButton); }))
        << "the download never reached record 1";
    EXPECT_TRUE(holder->Locked());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].toStdString(),
              "This file already exists, are you sure you want to overwrite?");
    EXPECT_EQ(boxes[1].toStdString(), kOpenFailed);
    EXPECT_EQ(Contents(savePath), kOldLog);
    EXPECT_EQ(StagingFiles(), std::vector<std::string>{});
}

}  // namespace
