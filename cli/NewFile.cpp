/*
 * Writes one new file in two steps around a run: Prepare opens the staged file and throws when the
 * name is taken or cannot be written, and Save writes the bytes and commits them to the name,
 * returning a reason instead of throwing.
 */
#include "NewFile.h"

#include "Failure.h"
#include "Utf8.h"

namespace cli {

NewFile::NewFile(CountingFileSystem& files, std::wstring path, std::string option)
    : m_files(files),
      m_strPath(std::move(path)),
      m_strOption(std::move(option)),
      m_staging(files, m_strPath) {}

std::string NewFile::Name() const {
    return m_strOption + " " + ToUtf8(m_strPath);
}

void NewFile::Prepare() {
    if (m_files.Exists(m_strPath)) {
        throw Failure{status::kFile, Name() + ": the file exists; it is not replaced"};
    }
    if (!m_staging.Open()) {
        throw Failure{status::kFile, Name() +
                                         ": cannot be written (no such folder, or no right to "
                                         "write in it); nothing was done"};
    }
    m_bPrepared = true;
}

std::optional<std::string> NewFile::Save(const std::string& bytes) {
    if (!m_bPrepared) return "it was not prepared";
    // One Prepare allows one Save; a second is refused above.
    m_bPrepared = false;
    bool written =
        m_staging.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // The call stands before `written`, so Flush and Close run even after a failed write; the
    // other way round, && would skip them.
    written = m_staging.Flush() && written;
    written = m_staging.Close() && written;
    // Never over a file, whatever a command's own output allows, and always complete.
    const bool keep = m_files.keepExisting;
    auto incomplete = std::move(m_files.incomplete);
    // The command's own settings are set aside for the Commit call only and put back after it.
    m_files.keepExisting = true;
    m_files.incomplete = nullptr;
    const cyclelog::StagedLogFile::Outcome outcome = m_staging.Commit(true);
    m_files.keepExisting = keep;
    m_files.incomplete = std::move(incomplete);
    if (outcome == cyclelog::StagedLogFile::Outcome::kSaved) return std::nullopt;
    if (m_files.KeptExisting()) {
        return "the file exists (it appeared during the run); it is not replaced";
    }
    return written ? "it could not take its name" : "writing it failed";
}

}  // namespace cli
