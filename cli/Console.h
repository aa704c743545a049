// What the command line needs from the process it runs in: its standard streams, whether they
// are terminals, answers typed at a prompt, Ctrl-C (and the signals that end a process), the
// environment and reading a whole file.
// The program gives the real ones; the tests give scripted ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

class IConsole {
  public:
    virtual ~IConsole() = default;
    // Results: text as UTF-8, or raw bytes (a cycle log) as they are. False when they could not
    // be written; a reader that has gone away ends the program as SIGPIPE does, quietly.
    virtual bool Out(std::string_view bytes) = 0;
    // Messages, prompts and the progress bar, UTF-8.
    virtual void Err(std::string_view text) = 0;
    // Standard output is a pipe whose reader has gone.
    virtual bool OutputClosed() const = 0;
    virtual bool StdinIsTerminal() const = 0;
    virtual bool StdoutIsTerminal() const = 0;
    virtual bool StderrIsTerminal() const = 0;
    // One line typed at a prompt, without its line end; empty at the end of input or once
    // interrupted.
    virtual std::optional<std::string> ReadLine() = 0;
    // Ctrl-C was pressed (on Linux also: SIGTERM or SIGHUP came) since the program started.
    // The first one is left to the command; a second one ends the program at once, unless
    // they are held.
    virtual bool Interrupted() const = 0;
    // While held, every further interruption only marks the program interrupted: a write-back
    // under way is never cut in half.
    virtual void HoldInterrupts(bool hold) = 0;
    // A file the program has made and must not leave behind (a staging file): when a signal
    // ends the program at once, it is removed first. Forgotten once put in place or removed.
    virtual void TrackTransientFile(const std::wstring& path) = 0;
    virtual void ForgetTransientFile(const std::wstring& path) = 0;
    // The exit status of an interrupted command: 128 and the signal's number (130 for Ctrl-C).
    virtual int InterruptStatus() const = 0;
    virtual std::optional<std::string> Environment(const std::string& name) const = 0;
    // A whole regular file of at most `limit` bytes, looked at before it is read; empty, with the
    // reason in `error`, when it is no such file or cannot be read.
    virtual std::optional<std::string> ReadFile(const std::wstring& path, std::size_t limit,
                                                std::string& error) const = 0;
};

}  // namespace cli
