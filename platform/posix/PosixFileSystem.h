// Files for a saved cycle log. "Not shared" is kept among cooperating programs with flock():
// a file this program writes, replaces or removes is held with an exclusive lock first, and a
// file another program holds locked counts as in use. A file this user may not write is not
// replaced or removed either, though the folder would allow it.
#pragma once

#include <string>

#include "UniqueFd.h"
#include "platform/Files.h"

namespace posix {

class PosixFileSystem final : public platform::IFileSystem {
  public:
    bool CanOpenForRead(const std::wstring& path) override;
    bool Exists(const std::wstring& path) const override;
    bool CanReplace(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> CreateNew(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override;
    bool Replace(const std::wstring& from, const std::wstring& to) override;

  private:
    enum class ClaimState { kMissing, kHeld, kRefused };
    struct Claim {
        ClaimState state = ClaimState::kMissing;
        UniqueFd fd;  // open for writing and locked while kHeld
    };
    // Opens the file at `path` for writing and locks it, without blocking.
    static Claim ClaimForReplace(const std::string& path);
};

}  // namespace posix
