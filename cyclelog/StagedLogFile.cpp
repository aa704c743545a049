#include "cyclelog/StagedLogFile.h"

#include <utility>

namespace cyclelog {

StagedLogFile::StagedLogFile(platform::IFileSystem& files, std::wstring target)
    : m_files(files), m_strTarget(std::move(target)), m_strTemporary(TemporaryPath(m_strTarget)) {}

bool StagedLogFile::Open() {
    m_bTargetExisted = m_files.CanOpenForRead(m_strTarget);
    m_pFile = m_files.Create(m_strTemporary);
    return m_pFile != nullptr;
}

StagedLogFile::Outcome StagedLogFile::Commit(bool complete) {
    if (!m_pFile) return Outcome::kNotStarted;
    Outcome outcome = Outcome::kSaved;
    if (!m_bClosed) {
        // The download did not start and left the file open.
        m_pFile->Close();
        outcome = Outcome::kNotStarted;
    } else if (m_bFailed) {
        outcome = Outcome::kWriteFailed;
    } else if (!complete && m_bTargetExisted) {
        outcome = Outcome::kIncompleteNotSaved;
    } else if (!m_files.Replace(m_strTemporary, m_strTarget)) {
        outcome = Outcome::kNotReplaced;
    }
    m_pFile.reset();
    if (outcome != Outcome::kSaved) m_files.Remove(m_strTemporary);
    return outcome;
}

bool StagedLogFile::Write(const std::uint8_t* data, std::size_t length) {
    return m_pFile && Track(m_pFile->Write(data, length));
}

bool StagedLogFile::Flush() {
    return m_pFile && Track(m_pFile->Flush());
}

bool StagedLogFile::Close() {
    if (!m_pFile || m_bClosed) return false;
    m_bClosed = true;
    return Track(m_pFile->Close());
}

bool StagedLogFile::Track(bool ok) {
    if (!ok) m_bFailed = true;
    return ok;
}

}  // namespace cyclelog
