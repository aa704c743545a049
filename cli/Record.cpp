#include "Record.h"

#include "Utf8.h"

namespace cli {

int SaveRecord(Context& ctx, NewFile& file, int status, const std::string& done) {
    const CQuiveltaUSBDlg* window = ctx.Window();
    const CActivityRecord empty;
    const CActivityRecord& record = window ? window->ActivityRecord() : empty;
    const std::wstring title =
        window ? window->ActivityRecordTitle(L"quivelta")
               : L"quivelta " + FromUtf8(QUIVELTA_VERSION) + L", no link opened";
    const std::optional<std::string> failed = file.Save(record.Render(title));
    if (!failed) return status;
    if (status == status::kDone && !done.empty()) {
        // Read as a failure, the run would be repeated on a cleaner that has it done already.
        ctx.Err("quivelta: " + done + "; the record could not be written: " + file.Name() + ": " +
                *failed + "\n");
        return status::kChangedFileNotWritten;
    }
    ctx.Err("quivelta: " + file.Name() + ": " + *failed + "\n");
    return status == status::kDone ? status::kFile : status;
}

}  // namespace cli
