// File access for saving a cycle log.
//
// The rules are those of Windows files opened without sharing, on every system: a file another
// program holds (open without sharing, or locked) can be neither read, written, replaced nor
// removed by this program, and a read-only file can be neither written, replaced nor removed.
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
    // True when anything is at `path`, also a file in use or one this user may not read: a look
    // at the name, not an open.
    virtual bool Exists(const std::wstring& path) const = 0;
    // True when no file is at `path`, or the file there can be opened for writing without
    // sharing: a new file could take its place.
    virtual bool CanReplace(const std::wstring& path) = 0;
    // Creates or truncates a file for writing, not shared; null on failure.
    virtual std::unique_ptr<IOutputFile> Create(const std::wstring& path) = 0;
    // Creates a new file for writing, not shared; null when anything is at `path` already.
    virtual std::unique_ptr<IOutputFile> CreateNew(const std::wstring& path) = 0;
    // Deletes a file; false when it is missing, in use or read-only.
    virtual bool Remove(const std::wstring& path) = 0;
    // Puts `from` in the place of `to`, replacing any file there that CanReplace accepts;
    // false, with both files left as they were, otherwise.
    virtual bool Replace(const std::wstring& from, const std::wstring& to) = 0;
};

}  // namespace platform
