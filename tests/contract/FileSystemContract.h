// One table of file operations that every file-system backend must pass: the in-memory one of
// the tests, the POSIX one and the Win32 one. Each test program supplies MakeFileSystemRig()
// for its backend.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace contract {

// A backend with an empty folder of its own and ways to put files there in each state.
class FileSystemRig {
  public:
    virtual ~FileSystemRig() = default;
    virtual platform::IFileSystem& Files() = 0;
    // The full path of `name` in the rig's folder.
    virtual std::wstring PathOf(const std::string& name) = 0;
    // A plain file holding `bytes`.
    virtual void Put(const std::string& name, const std::string& bytes) = 0;
    // Another program holds the file, open without sharing or locked, until ReleaseHolds().
    virtual void HoldElsewhere(const std::string& name) = 0;
    virtual void ReleaseHolds() = 0;
    // The user may read the file but not write it.
    virtual void MakeReadOnly(const std::string& name) = 0;
    // The bytes of a file; none when it is missing.
    virtual std::optional<std::string> Contents(const std::string& name) = 0;
    // Runs `step` with the rights of an ordinary user (a program run as root on Linux would
    // otherwise write what the user may not).
    virtual bool AsUser(const std::function<bool(platform::IFileSystem&)>& step) {
        return step(Files());
    }
};

std::unique_ptr<FileSystemRig> MakeFileSystemRig();

}  // namespace contract
