#include "NewFile.h"

#include "Failure.h"
#include "Utf8.h"
#include "cyclelog/StagedLogFile.h"

namespace cli {

void CheckNewFile(platform::IFileSystem& files, const std::wstring& path, std::string_view option) {
    if (files.Exists(path) || !files.CanReplace(path)) {
        throw Failure{status::kFile, std::string(option) + " " + ToUtf8(path) +
                                         ": the file exists; it is not replaced"};
    }
}

bool WriteNewFile(platform::IFileSystem& files, const std::wstring& path,
                  const std::string& bytes) {
    cyclelog::StagedLogFile file(files, path);
    if (file.Open()) {
        file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        file.Flush();
        file.Close();
    }
    return file.Commit(true) == cyclelog::StagedLogFile::Outcome::kSaved;
}

}  // namespace cli
