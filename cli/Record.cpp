#include "Record.h"

#include "Utf8.h"
#include "cyclelog/StagedLogFile.h"

namespace cli {

void CheckRecordFile(platform::IFileSystem& files, const std::wstring& path) {
    if (files.CanOpenForRead(path) || !files.CanReplace(path)) {
        throw Failure{status::kFile,
                      "--record " + ToUtf8(path) + ": the file exists; the record replaces none"};
    }
}

int SaveRecord(Context& ctx, const std::wstring& path, int status) {
    const CQuiveltaUSBDlg* window = ctx.Window();
    const CActivityRecord empty;
    const CActivityRecord& record = window ? window->ActivityRecord() : empty;
    const std::wstring title =
        window ? window->ActivityRecordTitle(L"quivelta")
               : L"quivelta " + FromUtf8(QUIVELTA_VERSION) + L", no link opened";
    const std::string text = record.Render(title);
    cyclelog::StagedLogFile file(ctx.files, path);
    if (file.Open()) {
        file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        file.Flush();
        file.Close();
    }
    if (file.Commit(true) == cyclelog::StagedLogFile::Outcome::kSaved) return status;
    ctx.Err("quivelta: --record " + ToUtf8(path) + ": the activity record could not be written\n");
    return status == status::kDone ? status::kFile : status;
}

}  // namespace cli
