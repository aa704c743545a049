/*
 * Tests, creates, removes and replaces files by path, and hands each file opened for writing to
 * the caller as an object that owns its handle. Failures come back as false or null. Create,
 * CanReplace and Replace could overwrite an existing file, so they ask for the read-only attribute
 * before they touch it.
 */
#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/UniqueHandle.h"

namespace win32 {

namespace {

class OutputFile final : public platform::IOutputFile {
  public:
    explicit OutputFile(UniqueHandle file) : m_file(std::move(file)) {}

    bool Write(const std::uint8_t* data, std::size_t length) override {
        if (!m_file.IsValid()) return false;
        // WriteFile takes a 32-bit count; larger blocks go in pieces.
        while (length > 0) {
            // At most 1 GiB a call: 2.5 GiB goes as 1, 1 and 0.5 GiB if each call writes all it is
            // given.
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
            DWORD written = 0;
            // Success with nothing written counts as failure too, or the loop could run forever.
            if (!::WriteFile(m_file.Get(), data, piece, &written, nullptr) || written == 0) {
                return false;
            }
            data += written;
            length -= written;
        }
        return true;
    }

    bool Flush() override { return m_file.IsValid() && ::FlushFileBuffers(m_file.Get()); }

    bool Close() override {
        if (!m_file.IsValid()) return false;
        // Release gives up the handle first, so the destructor does not close it again and later
        // writes return false.
        return ::CloseHandle(m_file.Release()) != FALSE;
    }

  private:
    UniqueHandle m_file;
};

// Windows refuses to write or replace a read-only file; said here as well, so that the rule
// holds where the file system underneath would let the caller write anyway (Wine run as root).
bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The failure value has all bits set, so without the first test a missing file would look
    // read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

bool Win32FileSystem::CanOpenForRead(const std::wstring& path) {
    // With share mode 0 this also fails while another handle has the file open for reading or
    // writing.
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

bool Win32FileSystem::Exists(const std::wstring& path) const {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32FileSystem::CanReplace(const std::wstring& path) {
    if (IsReadOnly(path)) return false;
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    // A missing file can be created; a missing folder gives a different error and so false.
    return file.IsValid() || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::unique_ptr<platform::IOutputFile> Win32FileSystem::Create(const std::wstring& path) {
    if (IsReadOnly(path)) return nullptr;
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return nullptr;
    return std::make_unique<OutputFile>(std::move(file));
}

std::unique_ptr<platform::IOutputFile> Win32FileSystem::CreateNew(const std::wstring& path) {
    // CREATE_NEW fails on any existing name, so no read-only test is needed.
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return nullptr;
    return std::make_unique<OutputFile>(std::move(file));
}

bool Win32FileSystem::Remove(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != FALSE;
}

bool Win32FileSystem::Replace(const std::wstring& from, const std::wstring& to) {
    if (IsReadOnly(to)) return false;
    // No copying is allowed, so a move to another volume fails.
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace win32
