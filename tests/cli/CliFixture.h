// quivelta's command line run in virtual time against the simulated cleaner: the same Main as
// the program, with scripted standard streams, an in-memory file system and the simulator's
// devices.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Console.h"
#include "Context.h"
#include "Main.h"
#include "MemoryFileSystem.h"
#include "ScriptedDeviceMonitor.h"
#include "SimDevices.h"
#include "VirtualClock.h"
#include "sim/Cleaner.h"

class ScriptedConsole final : public cli::IConsole {
  public:
    explicit ScriptedConsole(testhost::MemoryFileSystem& files) : m_files(files) {}

    std::string out;
    std::string err;
    bool stdinTerminal = false;
    bool stdoutTerminal = false;
    bool stderrTerminal = false;
    bool outFails = false;          // standard output cannot be written (a full disk)
    bool outputClosed = false;      // standard output's reader has gone
    std::deque<std::string> typed;  // lines typed at prompts
    mutable bool interrupted = false;
    // Asked whenever the program looks for Ctrl-C; true presses it.
    std::function<bool()> pressCtrlC;
    std::map<std::string, std::string> environment;
    // Called with each piece of output.
    std::function<void(const std::string&)> onOut;

    bool Out(std::string_view bytes) override {
        if (outFails) return false;
        out += bytes;
        if (onOut) onOut(std::string(bytes));
        return true;
    }
    void Err(std::string_view text) override { err += text; }
    bool OutputClosed() const override { return outputClosed; }
    bool StdinIsTerminal() const override { return stdinTerminal; }
    bool StdoutIsTerminal() const override { return stdoutTerminal; }
    bool StderrIsTerminal() const override { return stderrTerminal; }
    std::optional<std::string> ReadLine() override {
        if (typed.empty()) return std::nullopt;
        std::string line = typed.front();
        typed.pop_front();
        return line;
    }
    bool Interrupted() const override {
        if (!interrupted && pressCtrlC && pressCtrlC()) interrupted = true;
        return interrupted;
    }
    void HoldInterrupts(bool hold) override { held = hold; }
    void TrackTransientFile(const std::wstring& path) override { transient.insert(path); }
    void ForgetTransientFile(const std::wstring& path) override { transient.erase(path); }
    std::set<std::wstring> transient;  // staging files the program would remove at a signal
    int InterruptStatus() const override { return 130; }
    bool held = false;
    std::optional<std::string> Environment(const std::string& name) const override {
        const auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> ReadFile(const std::wstring& path, std::size_t limit,
                                        std::string& error) const override {
        if (!m_files.Exists(path)) {
            error = "No such file or directory";
            return std::nullopt;
        }
        if (m_files.Contents(path).size() > limit) {
            error = "larger than " + std::to_string(limit / 1024) + " KiB";
            return std::nullopt;
        }
        return m_files.Contents(path);
    }

  private:
    testhost::MemoryFileSystem& m_files;
};

class CliTest : public ::testing::Test {
  protected:
    testhost::VirtualClock clock;
    sim::Cleaner cleaner;
    testhost::SimSerialPorts serialPorts{clock, cleaner};
    testhost::SimHidBus hidBus{clock, cleaner};
    testhost::MemoryFileSystem files;
    platform::Windows1252Codec codec;
    testhost::ScriptedDeviceMonitor deviceMonitor{clock};
    cli::Backends backends{clock, serialPorts, hidBus, files, codec, &deviceMonitor};
    ScriptedConsole console{files};

    int Run(const std::vector<std::string>& arguments) {
        console.out.clear();
        console.err.clear();
        return cli::Main(arguments, backends, console);
    }
    // The command codes the cleaner received, in order.
    std::vector<std::uint8_t> Codes() const {
        std::vector<std::uint8_t> codes;
        for (const sim::ReceivedCommand& command : cleaner.received) codes.push_back(command.code);
        return codes;
    }
    // Set commands and the flash save received, as "code payload..." in hex (serial frames).
    std::vector<std::string> Writes() const;
    void PutFile(const std::wstring& path, const std::string& text) {
        files.files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
    }
};
