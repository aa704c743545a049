// The output file of Save log. The log is written into a staging file beside the chosen one
// and put in its place only when the download has run and every write succeeded, so an existing
// log survives a download that does not start or cannot write, and no broken file replaces it.
// An incomplete log (aborted, or given up after failed tries) is saved only where no file was:
// it never replaces an earlier log.
//
// The staging file is created new under a name no one else uses (the target's name, a random
// tag and ".part"; where no such name can be had, as for a name too long to take more, the tag
// and ".part" alone), in the target's folder so that putting it in place is one rename; it is
// removed on every ending but a saved log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Files.h"

namespace cyclelog {

class StagedLogFile final : public platform::IOutputFile {
  public:
    enum class Outcome {
        kNotStarted,          // the download never closed the file: nothing was saved
        kWriteFailed,         // a write, flush or close failed: nothing was saved
        kNotReplaced,         // the log could not take the target's place
        kIncompleteNotSaved,  // the log is incomplete and an earlier file is kept
        kSaved,
    };

    StagedLogFile(platform::IFileSystem& files, std::wstring target);
    ~StagedLogFile() override;
    StagedLogFile(const StagedLogFile&) = delete;
    StagedLogFile& operator=(const StagedLogFile&) = delete;

    // Creates the staging file; false when the target is in use or read-only (a new log
    // could not take its place) or no staging file can be created.
    bool Open();
    // Ends the save once the download has returned: the log replaces the target unless it is
    // incomplete and a file was there; the staging file is removed on every other outcome.
    Outcome Commit(bool complete);

    bool Write(const std::uint8_t* data, std::size_t length) override;
    bool Flush() override;
    bool Close() override;

  private:
    bool Track(bool ok);
    void Discard();

    platform::IFileSystem& m_files;
    std::wstring m_strTarget;
    std::wstring m_strStaging;
    std::unique_ptr<platform::IOutputFile> m_pFile;
    bool m_bClosed = false;
    bool m_bFailed = false;
    bool m_bTargetExisted = false;
};

}  // namespace cyclelog
