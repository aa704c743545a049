// The system's files, counting the bytes written to them (the progress of a saved log), with
// the command line's own rules for putting a new file in its target's place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Console.h"
#include "platform/Files.h"

namespace cli {

class CountingFileSystem final : public platform::IFileSystem {
  public:
    // Every file made new here is a staging file: `console` removes it when a signal ends the
    // program at once, until it has taken its name or has been removed.
    CountingFileSystem(platform::IFileSystem& files, IConsole& console)
        : m_files(files), m_console(console) {}

    std::uint64_t BytesWritten() const { return m_written; }

    // Without --force: a file that has appeared at the target meanwhile is not replaced.
    bool keepExisting = false;
    // True when the file about to take the target's place is incomplete: it goes to
    // "<target>.incomplete" instead, never under the requested name.
    std::function<bool()> incomplete;
    // The last replace: refused because a file was there, and where the new file went.
    bool KeptExisting() const { return m_keptExisting; }
    const std::wstring& ReplacedAt() const { return m_replacedAt; }
    static std::wstring IncompleteName(const std::wstring& target) {
        return target + L".incomplete";
    }

    bool CanOpenForRead(const std::wstring& path) override { return m_files.CanOpenForRead(path); }
    bool Exists(const std::wstring& path) const override { return m_files.Exists(path); }
    bool CanReplace(const std::wstring& path) override { return m_files.CanReplace(path); }
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> CreateNew(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override;
    bool Replace(const std::wstring& from, const std::wstring& to) override;

  private:
    std::unique_ptr<platform::IOutputFile> Counted(std::unique_ptr<platform::IOutputFile> file);

    platform::IFileSystem& m_files;
    IConsole& m_console;
    std::uint64_t m_written = 0;
    bool m_keptExisting = false;
    std::wstring m_replacedAt;
};

}  // namespace cli
