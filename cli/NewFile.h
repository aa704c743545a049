// Files the command line makes for a run's by-products (--record, --svg). The name is checked
// and a staging file made in its folder before the run, so a name that cannot be written fails
// before the cleaner is touched; at the end the bytes go to the staging file, which takes the
// name only when whole and only where nothing is (also nothing that appeared during the run).
#pragma once

#include <optional>
#include <string>

#include "CountingFileSystem.h"
#include "cyclelog/StagedLogFile.h"

namespace cli {

class NewFile {
  public:
    // `option` names the file in messages: "--record", "--svg".
    NewFile(CountingFileSystem& files, std::wstring path, std::string option);

    // Before the run: throws the file failure when anything is at the name, or no file can be
    // made in its folder (missing, not writable) or at the name (a folder's own name).
    void Prepare();
    // At the end: empty when the file was saved, otherwise why it was not.
    std::optional<std::string> Save(const std::string& bytes);

    // "--svg chart.svg"
    std::string Name() const;

  private:
    CountingFileSystem& m_files;
    std::wstring m_strPath;
    std::string m_strOption;
    cyclelog::StagedLogFile m_staging;
    bool m_bPrepared = false;
};

}  // namespace cli
