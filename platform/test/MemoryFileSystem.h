// An in-memory file system for tests, with failures on demand.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace testhost {

class MemoryFileSystem final : public platform::IFileSystem {
  public:
    std::map<std::wstring, std::vector<std::uint8_t>> files;
    // Paths that exist but are held by another program: they cannot be opened at all.
    std::set<std::wstring> locked;
    // Files the user may read but not write: they are neither written, replaced nor removed.
    std::set<std::wstring> readOnly;
    // Paths where creating fails (no permission, bad path).
    std::set<std::wstring> uncreatable;
    // The next this many new files find their name taken by a file of someone else's.
    int takenNames = 0;
    // When set, writes fail once this many bytes in all have been written (a full disk).
    std::optional<std::size_t> spaceLeft;
    // When set, flushing fails (the medium was removed after the last write).
    bool flushFails = false;
    std::vector<std::wstring> removed;

    bool Exists(const std::wstring& path) const override { return files.count(path) != 0; }
    std::string Contents(const std::wstring& path) const;

    bool CanOpenForRead(const std::wstring& path) override;
    bool CanReplace(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> Create(const std::wstring& path) override;
    std::unique_ptr<platform::IOutputFile> CreateNew(const std::wstring& path) override;
    bool Remove(const std::wstring& path) override;
    bool Replace(const std::wstring& from, const std::wstring& to) override;
};

}  // namespace testhost
