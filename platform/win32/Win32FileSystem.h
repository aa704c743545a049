// Files through the kernel's CreateFileW, WriteFile, FlushFileBuffers and MoveFileExW.
#pragma once

#include "platform/Files.h"

namespace win32 {

// Keeps no state between calls: each one goes to the system by path.
class Win32FileSystem final : public platform::IFileSystem {
  public:
    bool CanOpenForRead(const std::wstring& path) override;
    bool Exists(const std::wstring& path) const override;
    // Also true for a new name in an existing folder; asking creates and empties nothing.
    bool CanReplace(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    // Null when the name is taken, where Create would empty the file.
    std::unique_ptr<platform::IOutputFile> CreateNew(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override;
    bool Replace(const std::wstring& from, const std::wstring& to) override;
};

}  // namespace win32
