/*
 * Forks the simulator with its output on a pipe, reads that pipe until the ready line, then turns
 * the text into the environment map. A false return can leave the child running with m_pid set, so
 * Stop or Kill still has to reap it.
 */
#include "SimProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

bool SimProcess::Start(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return false;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>(QUIVELTA_SIM_PROGRAM)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that exits early shows up as end of
    // file instead of using up the timeout.
    close(out[1]);
    std::string text;
    bool ready = false;
    // Its first lines come at once; ten seconds is a generous bound for a loaded machine.
    while (!ready) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 10000) <= 0) break;
        char buffer[512];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The line counts only when whole, either after another line or as the very first output.
        ready = text.find("\nready\n") != std::string::npos || text.rfind("ready\n", 0) == 0;
    }
    close(out[0]);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            m_environment[line.substr(0, equals)] = line.substr(equals + 1);
        }
        start = end + 1;
    }
    return ready;
}

void SimProcess::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void SimProcess::Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
