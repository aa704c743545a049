#include "PosixConsole.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../Utf8.h"

namespace cli {

namespace {

volatile sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    // The first Ctrl-C is handled by the command, between two exchanges; a second one, for a
    // command that does not come to it, ends the program as the default action would.
    if (g_interrupted) {
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
    }
    g_interrupted = 1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

PosixConsole::PosixConsole() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    // A cleaner or a reader that goes away mid-write fails the write, not the program.
    signal(SIGPIPE, SIG_IGN);
}

bool PosixConsole::Out(std::string_view bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

void PosixConsole::Err(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

bool PosixConsole::StdinIsTerminal() const {
    return isatty(STDIN_FILENO) == 1;
}

bool PosixConsole::StdoutIsTerminal() const {
    return isatty(STDOUT_FILENO) == 1;
}

bool PosixConsole::StderrIsTerminal() const {
    return isatty(STDERR_FILENO) == 1;
}

std::optional<std::string> PosixConsole::ReadLine() {
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) {
            if (g_interrupted) return std::nullopt;
            continue;
        }
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line.push_back(c);
    }
}

bool PosixConsole::Interrupted() const {
    return g_interrupted != 0;
}

std::optional<std::string> PosixConsole::Environment(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> PosixConsole::ReadFile(const std::wstring& path) const {
    std::ifstream in(ToUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace cli
