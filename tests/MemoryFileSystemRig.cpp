// The file-system contract against the in-memory file system the other tests use.
#include "FileSystemContract.h"
#include "MemoryFileSystem.h"

namespace {

// Runs the shared contract on the members of MemoryFileSystem: contents, locks and read-only marks
// are all keyed by the path that PathOf builds, so one name means the same file in each call.
class MemoryRig final : public contract::FileSystemRig {
  public:
    platform::IFileSystem& Files() override { return m_files; }
    std::wstring PathOf(const std::string& name) override {
        return L"/rig/" + std::wstring(name.begin(), name.end());
    }
    void Put(const std::string& name, const std::string& bytes) override {
        m_files.files[PathOf(name)].assign(bytes.begin(), bytes.end());
    }
    void HoldElsewhere(const std::string& name) override { m_files.locked.insert(PathOf(name)); }
    // Frees all held names at once; read-only marks stay.
    void ReleaseHolds() override { m_files.locked.clear(); }
    void MakeReadOnly(const std::string& name) override { m_files.readOnly.insert(PathOf(name)); }
    std::optional<std::string> Contents(const std::string& name) override {
        // Tells a missing file, returned as no value, from an empty one, returned as an empty
        // string.
        if (!m_files.Exists(PathOf(name))) return std::nullopt;
        return m_files.Contents(PathOf(name));
    }

  private:
    testhost::MemoryFileSystem m_files;
};

}  // namespace

std::unique_ptr<contract::FileSystemRig> contract::MakeFileSystemRig() {
    return std::make_unique<MemoryRig>();
}
