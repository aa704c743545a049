// The system's files, counting the bytes written to them: the progress of a saved log.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Files.h"

namespace cli {

class CountingFileSystem final : public platform::IFileSystem {
  public:
    explicit CountingFileSystem(platform::IFileSystem& files) : m_files(files) {}

    std::uint64_t BytesWritten() const { return m_written; }

    bool CanOpenForRead(const std::wstring& path) override { return m_files.CanOpenForRead(path); }
    bool CanReplace(const std::wstring& path) override { return m_files.CanReplace(path); }
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> CreateNew(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override { return m_files.Remove(path); }
    bool Replace(const std::wstring& from, const std::wstring& to) override {
        return m_files.Replace(from, to);
    }

  private:
    std::unique_ptr<platform::IOutputFile> Counted(std::unique_ptr<platform::IOutputFile> file);

    platform::IFileSystem& m_files;
    std::uint64_t m_written = 0;
};

}  // namespace cli
