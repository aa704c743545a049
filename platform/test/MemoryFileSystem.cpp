/*
 * Keeps each file as a byte vector in a map and fails operations as the test's sets, counter and
 * flags demand. Create and CreateNew hand out a MemoryFile, which appends to the map entry of its
 * path, so written bytes show in Contents without a flush or close. A MemoryFile refers to its
 * file system, which must outlive it.
 */
#include "MemoryFileSystem.h"

namespace testhost {

namespace {

class MemoryFile final : public platform::IOutputFile {
  public:
    MemoryFile(MemoryFileSystem& fs, std::wstring path) : m_fs(fs), m_path(std::move(path)) {}

    bool Write(const std::uint8_t* data, std::size_t length) override {
        if (m_closed) return false;
        // Looked up by path at each write, so a file removed while open comes back as a new entry.
        std::vector<std::uint8_t>& bytes = m_fs.files[m_path];
        std::size_t take = length;
        bool ok = true;
        if (m_fs.spaceLeft) {
            // The space is shared by all files. With 10 bytes left, a write of 16 stores 10,
            // leaves 0 and returns false.
            if (*m_fs.spaceLeft < length) {
                take = *m_fs.spaceLeft;
                ok = false;
            }
            *m_fs.spaceLeft -= take;
        }
        bytes.insert(bytes.end(), data, data + take);
        return ok;
    }
    bool Flush() override { return !m_closed && !m_fs.flushFails; }
    bool Close() override {
        const bool wasOpen = !m_closed;
        m_closed = true;
        return wasOpen;
    }

  private:
    MemoryFileSystem& m_fs;
    std::wstring m_path;
    bool m_closed = false;
};

}  // namespace

std::string MemoryFileSystem::Contents(const std::wstring& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string{} : std::string(it->second.begin(), it->second.end());
}

bool MemoryFileSystem::CanOpenForRead(const std::wstring& path) {
    return Exists(path) && locked.count(path) == 0;
}

bool MemoryFileSystem::CanReplace(const std::wstring& path) {
    return !Exists(path) || (locked.count(path) == 0 && readOnly.count(path) == 0);
}

std::unique_ptr<platform::IOutputFile> MemoryFileSystem::Create(const std::wstring& path) {
    if (uncreatable.count(path) != 0 || (Exists(path) && !CanReplace(path))) return nullptr;
    files[path].clear();
    return std::make_unique<MemoryFile>(*this, path);
}

std::unique_ptr<platform::IOutputFile> MemoryFileSystem::CreateNew(const std::wstring& path) {
    // The foreign file is put in place first, so the check below finds the name taken and the
    // caller has to try another.
    if (takenNames > 0) {
        --takenNames;
        files[path] = {'t', 'a', 'k', 'e', 'n'};
    }
    if (Exists(path) || uncreatable.count(path) != 0) return nullptr;
    return Create(path);
}

bool MemoryFileSystem::Remove(const std::wstring& path) {
    if (!Exists(path) || !CanReplace(path)) return false;
    removed.push_back(path);
    files.erase(path);
    return true;
}

bool MemoryFileSystem::Replace(const std::wstring& from, const std::wstring& to) {
    auto it = files.find(from);
    if (it == files.end() || !CanReplace(to)) return false;
    // Adding an entry to a std::map leaves `it` valid, even when `to` is new.
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
}

}  // namespace testhost
