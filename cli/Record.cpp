#include "Record.h"

#include "NewFile.h"
#include "Utf8.h"

namespace cli {

void CheckRecordFile(platform::IFileSystem& files, const std::wstring& path) {
    CheckNewFile(files, path, "--record");
}

int SaveRecord(Context& ctx, const std::wstring& path, int status) {
    const CQuiveltaUSBDlg* window = ctx.Window();
    const CActivityRecord empty;
    const CActivityRecord& record = window ? window->ActivityRecord() : empty;
    const std::wstring title =
        window ? window->ActivityRecordTitle(L"quivelta")
               : L"quivelta " + FromUtf8(QUIVELTA_VERSION) + L", no link opened";
    ctx.files.keepExisting = true;  // nor one that appeared during the command
    if (WriteNewFile(ctx.files, path, record.Render(title))) return status;
    ctx.Err("quivelta: --record " + ToUtf8(path) + ": the activity record could not be written\n");
    return status == status::kDone ? status::kFile : status;
}

}  // namespace cli
