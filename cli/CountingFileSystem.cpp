/*
 * Wraps another file system, adding up the bytes written and keeping the console's list of staging
 * files current. CreateNew puts a file on that list, and a successful Replace or Remove takes it
 * off. Files from both Create and CreateNew are counted, through a wrapper that shares one total.
 */
#include "CountingFileSystem.h"

namespace cli {

namespace {

class CountingFile final : public platform::IOutputFile {
  public:
    CountingFile(std::unique_ptr<platform::IOutputFile> file, std::uint64_t& written)
        : m_file(std::move(file)), m_written(written) {}

    bool Write(const std::uint8_t* data, std::size_t length) override {
        const bool ok = m_file->Write(data, length);
        // Only successful writes count, so a failed one does not advance the total.
        if (ok) m_written += length;
        return ok;
    }
    bool Flush() override { return m_file->Flush(); }
    bool Close() override { return m_file->Close(); }

  private:
    std::unique_ptr<platform::IOutputFile> m_file;
    // Refers to the file system's own total, so a file must not outlive the CountingFileSystem
    // that made it.
    std::uint64_t& m_written;
};

}  // namespace

std::unique_ptr<platform::IOutputFile> CountingFileSystem::Counted(
    std::unique_ptr<platform::IOutputFile> file) {
    // A failed creation stays null instead of becoming a wrapper around nothing.
    if (!file) return nullptr;
    return std::make_unique<CountingFile>(std::move(file), m_written);
}

bool CountingFileSystem::Replace(const std::wstring& from, const std::wstring& to) {
    m_keptExisting = false;
    // Chosen first, so that the check for an existing file looks at the name really used, which
    // may be the ".incomplete" one.
    const std::wstring target = incomplete && incomplete() ? IncompleteName(to) : to;
    // A look just before the rename: what appears in between is the one moment left open.
    if (keepExisting && m_files.Exists(target)) {
        m_keptExisting = true;
        return false;
    }
    // On failure or refusal the staging file stays tracked, since it is still there to be removed,
    // and `m_replacedAt` keeps its earlier value.
    if (!m_files.Replace(from, target)) return false;
    m_console.ForgetTransientFile(from);
    m_replacedAt = target;
    return true;
}

bool CountingFileSystem::Remove(const std::wstring& path) {
    const bool removed = m_files.Remove(path);
    if (removed) m_console.ForgetTransientFile(path);
    return removed;
}

std::unique_ptr<platform::IOutputFile> CountingFileSystem::Create(const std::wstring& path) {
    return Counted(m_files.Create(path));
}

std::unique_ptr<platform::IOutputFile> CountingFileSystem::CreateNew(const std::wstring& path) {
    std::unique_ptr<platform::IOutputFile> file = Counted(m_files.CreateNew(path));
    // Tracked only once it exists as a new file: if creation fails, a file already at that path is
    // not ours to remove.
    if (file) m_console.TrackTransientFile(path);
    return file;
}

}  // namespace cli
