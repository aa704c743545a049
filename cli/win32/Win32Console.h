// The console of a Windows process: the standard handles, Ctrl-C, the environment and files.
#pragma once

#include "../Console.h"

namespace cli {

class Win32Console final : public IConsole {
  public:
    // Output in UTF-8, and Ctrl-C taken from now on; a second one ends the program at once.
    Win32Console();

    bool Out(std::string_view bytes) override;
    void Err(std::string_view text) override;
    bool OutputClosed() const override;
    bool StdinIsTerminal() const override;
    bool StdoutIsTerminal() const override;
    bool StderrIsTerminal() const override;
    std::optional<std::string> ReadLine() override;
    bool Interrupted() const override;
    void HoldInterrupts(bool hold) override;
    // A second Ctrl-C ends the process while its files are open without sharing, so they cannot
    // be removed then; the staging files are left to the user's sight, as they are named.
    void TrackTransientFile(const std::wstring&) override {}
    void ForgetTransientFile(const std::wstring&) override {}
    int InterruptStatus() const override;
    std::optional<std::string> Environment(const std::string& name) const override;
    std::optional<std::string> ReadFile(const std::wstring& path, std::size_t limit,
                                        std::string& error) const override;
};

}  // namespace cli
