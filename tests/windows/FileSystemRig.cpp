// The file-system contract against the Win32 backend in a folder of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "FileSystemContract.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32FileSystem.h"

namespace {

// Each char becomes one wchar_t with no code page conversion, so names should stay plain ASCII.
std::wstring Wide(const std::string& name) {
    return std::wstring(name.begin(), name.end());
}

// One rig owns one folder under the temp path. Files are made, held and read there by name, and
// the destructor empties and removes it.
class Win32Rig final : public contract::FileSystemRig {
  public:
    Win32Rig() {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        static unsigned serial = 0;
        // The process id keeps parallel runs apart and the serial keeps rigs within one process
        // apart: process 1234 gets quivelta-contract-1234-1, then quivelta-contract-1234-2.
        m_folder = std::wstring(temp) + L"quivelta-contract-" +
                   std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    ~Win32Rig() override {
        // Must come first: a file still held without sharing can't be deleted, and
        // RemoveDirectoryW only removes an empty folder.
        ReleaseHolds();
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((m_folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // The search also returns "." and "..", where DeleteFileW fails and the loop moves
                // on. Attributes are reset first because DeleteFileW refuses a read-only file,
                // such as one left by MakeReadOnly.
                const std::wstring path = m_folder + L"\\" + found.cFileName;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }

    platform::IFileSystem& Files() override { return m_files; }
    std::wstring PathOf(const std::string& name) override { return m_folder + L"\\" + Wide(name); }
    void Put(const std::string& name, const std::string& bytes) override {
        win32::UniqueHandle file(::CreateFileW(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, 0, nullptr));
        // A failed ASSERT leaves only this helper, not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE(file.IsValid());
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr));
    }
    // Share mode 0 makes other attempts to open the file fail until ReleaseHolds. The file must
    // already exist, since OPEN_EXISTING creates nothing.
    void HoldElsewhere(const std::string& name) override {
        win32::UniqueHandle file(::CreateFileW(PathOf(name).c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.IsValid());
        m_holds.push_back(std::move(file));
    }
    void ReleaseHolds() override { m_holds.clear(); }
    void MakeReadOnly(const std::string& name) override {
        ASSERT_TRUE(::SetFileAttributesW(PathOf(name).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    // A file that is missing and one that is held both give nullopt, while an empty file gives an
    // empty string. One read fetches at most 256 bytes, so longer files come back cut.
    std::optional<std::string> Contents(const std::string& name) override {
        win32::UniqueHandle file(::CreateFileW(PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file.IsValid()) return std::nullopt;
        char buffer[256];
        DWORD count = 0;
        ::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr);
        return std::string(buffer, count);
    }

  private:
    std::wstring m_folder;
    win32::Win32FileSystem m_files;
    std::vector<win32::UniqueHandle> m_holds;
};

}  // namespace

// Win32Rig is local to this file, so other code gets one here through its base type. The caller
// owns the rig, and destroying it deletes the folder.
std::unique_ptr<contract::FileSystemRig> contract::MakeFileSystemRig() {
    return std::make_unique<Win32Rig>();
}
