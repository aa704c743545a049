// Files for a saved cycle log. "Not shared" is kept among cooperating programs with flock():
// a file this program writes is held with an exclusive lock, and a file another program holds
// locked counts as not openable.
#pragma once

#include "platform/Files.h"

namespace posix {

class PosixFileSystem final : public platform::IFileSystem {
  public:
    bool CanOpenForRead(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override;
    bool Replace(const std::wstring& from, const std::wstring& to) override;
};

}  // namespace posix
