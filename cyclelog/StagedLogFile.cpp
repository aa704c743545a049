#include "cyclelog/StagedLogFile.h"

#include <random>
#include <utility>

namespace cyclelog {

namespace {

// Names tried for the staging file before giving up; a taken name is passed over.
constexpr int kStagingTries = 16;

// Beside the target: its name, a random tag and ".part"; `shortName`, for a target whose own
// name leaves no room for more, the tag alone in its folder.
std::wstring StagingName(const std::wstring& target, bool shortName) {
    static std::mt19937 engine{std::random_device{}()};
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring tag(8, L'0');
    for (wchar_t& digit : tag) digit = kDigits[engine() % 16];
    if (!shortName) return target + L"." + tag + L".part";
    const std::size_t slash = target.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    return folder + L"." + tag + L".part";
}

}  // namespace

StagedLogFile::StagedLogFile(platform::IFileSystem& files, std::wstring target)
    : m_files(files), m_strTarget(std::move(target)) {}

StagedLogFile::~StagedLogFile() {
    Discard();
}

bool StagedLogFile::Open() {
    m_bTargetExisted = m_files.CanOpenForRead(m_strTarget);
    // A file the log could not replace fails now, before anything is fetched.
    if (!m_files.CanReplace(m_strTarget)) return false;
    for (int i = 0; i < 2 * kStagingTries && !m_pFile; ++i) {
        m_strStaging = StagingName(m_strTarget, i >= kStagingTries);
        m_pFile = m_files.CreateNew(m_strStaging);
    }
    return m_pFile != nullptr;
}

StagedLogFile::Outcome StagedLogFile::Commit(bool complete) {
    if (!m_pFile) return Outcome::kNotStarted;
    Outcome outcome = Outcome::kSaved;
    if (!m_bClosed) {
        outcome = Outcome::kNotStarted;  // the download did not start and left the file open
    } else if (m_bFailed) {
        outcome = Outcome::kWriteFailed;
    } else if (!complete && m_bTargetExisted) {
        outcome = Outcome::kIncompleteNotSaved;
    } else if (!m_files.Replace(m_strStaging, m_strTarget)) {
        outcome = Outcome::kNotReplaced;
    }
    if (outcome == Outcome::kSaved) {
        m_pFile.reset();
    } else {
        Discard();
    }
    return outcome;
}

void StagedLogFile::Discard() {
    if (!m_pFile) return;
    if (!m_bClosed) m_pFile->Close();
    m_pFile.reset();
    m_files.Remove(m_strStaging);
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
