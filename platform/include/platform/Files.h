// File access for saving a cycle log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class IOutputFile {
  public:
    virtual ~IOutputFile() = default;
    virtual bool Write(const std::uint8_t* data, std::size_t length) = 0;
    virtual bool Flush() = 0;
    virtual bool Close() = 0;
};

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;
    // True when the file exists and can be opened for reading without sharing.
    virtual bool CanOpenForRead(const std::wstring& path) = 0;
    // Creates or truncates a file for writing, not shared; null on failure.
    virtual std::unique_ptr<IOutputFile> Create(const std::wstring& path) = 0;
    virtual bool Remove(const std::wstring& path) = 0;
    // Puts `from` in the place of `to`, replacing any file there.
    virtual bool Replace(const std::wstring& from, const std::wstring& to) = 0;
};

}  // namespace platform
