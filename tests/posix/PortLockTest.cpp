// A COM port belongs to one program at a time, by the lock file serial programs agree on, and a
// holder killed without a chance to clean up locks out nobody. Run as a user without root (CI
// runs as root: the programs here drop to "nobody"), where the kernel's exclusive flag would
// bite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "PosixSerialPort.h"
#include "UniqueFd.h"
#include "UucpLock.h"

namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as "nobody" (when started as root); its result is the exit code.
pid_t AsNobody(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(90);
        _exit(body());
    }
    return child;
}

int ExitCode(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class PortLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix::UniqueFd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        ASSERT_TRUE(master.Valid());
        ASSERT_EQ(grantpt(master.Get()), 0);
        ASSERT_EQ(unlockpt(master.Get()), 0);
        path = ptsname(master.Get());
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
        }
    }
    void TearDown() override { unlink(posix::UucpLockPath(path).c_str()); }

    posix::UniqueFd master;
    std::string path;
};

TEST_F(PortLockTest, AHolderIsNamedAndAKilledOneLocksOutNobody) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = AsNobody([&] {
        std::string who;
        const std::unique_ptr<posix::PosixSerialPort> port =
            posix::PosixSerialPort::Open(path, who);
        if (!port) return 1;
        if (write(ready[1], "1", 1) != 1) return 2;
        pause();  // until killed: nothing of ours runs at its end
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder opened the port";
    const std::string lockFile = posix::UucpLockPath(path);
    ASSERT_EQ(access(lockFile.c_str(), F_OK), 0) << lockFile;

    const std::string named = "(process " + std::to_string(holder) + ")";
    EXPECT_EQ(ExitCode(AsNobody([&] {
                  std::string who;
                  if (posix::PosixSerialPort::Open(path, who)) return 1;  // shared
                  return who.find(named) != std::string::npos ? 0 : 2;
              })),
              0)
        << "a second opener is refused and told who holds the port";
    EXPECT_EQ(posix::UucpLockHolder(path).value_or("").find(named) != std::string::npos, true);

    kill(holder, SIGKILL);
    ExitCode(holder);
    ASSERT_EQ(access(lockFile.c_str(), F_OK), 0) << "the killed holder left its lock file";
    EXPECT_FALSE(posix::UucpLockHolder(path)) << "a stale file names no holder";
    EXPECT_EQ(ExitCode(AsNobody([&] {
                  std::string who;
                  return posix::PosixSerialPort::Open(path, who) ? 0 : 1;
              })),
              0)
        << "the next user opens the port a killed holder had";
    close(ready[0]);
    close(ready[1]);
}

TEST_F(PortLockTest, ALockFileOfAnotherProgramIsHonoured) {
    // A program that locks as minicom does: the lock file alone, with its process number.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string lockFile = posix::UucpLockPath(path);
    const pid_t other = fork();
    if (other == 0) {
        FILE* file = std::fopen(lockFile.c_str(), "w");
        if (!file) _exit(1);
        std::fprintf(file, "%10d\n", static_cast<int>(getpid()));
        std::fclose(file);
        if (write(ready[1], "1", 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::string who;
    EXPECT_EQ(posix::PosixSerialPort::Open(path, who), nullptr);
    EXPECT_NE(who.find("(process " + std::to_string(other) + ")"), std::string::npos) << who;
    kill(other, SIGKILL);
    ExitCode(other);
    EXPECT_NE(posix::PosixSerialPort::Open(path, who), nullptr) << "its stale file is taken over";
    EXPECT_NE(access(lockFile.c_str(), F_OK), 0) << "and removed with our close";
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
