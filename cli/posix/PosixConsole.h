// The console of a Linux process: file descriptors 0 to 2, SIGINT, SIGTERM and SIGHUP, the
// environment and files.
#pragma once

#include "../Console.h"

namespace cli {

class PosixConsole final : public IConsole {
  public:
    // Takes SIGINT (Ctrl-C), SIGTERM and SIGHUP from now on, each as an interruption. The same
    // signal again within a second is the same request (GNU `timeout` signals the program and
    // then its whole process group); any later or other one ends the program at once, after
    // removing its staging files, unless interruptions are held.
    PosixConsole();

    bool Out(std::string_view bytes) override;
    void Err(std::string_view text) override;
    bool OutputClosed() const override;
    bool StdinIsTerminal() const override;
    bool StdoutIsTerminal() const override;
    bool StderrIsTerminal() const override;
    std::optional<std::string> ReadLine() override;
    bool Interrupted() const override;
    void HoldInterrupts(bool hold) override;
    void TrackTransientFile(const std::wstring& path) override;
    void ForgetTransientFile(const std::wstring& path) override;
    int InterruptStatus() const override;
    std::optional<std::string> Environment(const std::string& name) const override;
    std::optional<std::string> ReadFile(const std::wstring& path, std::size_t limit,
                                        std::string& error) const override;
};

}  // namespace cli
