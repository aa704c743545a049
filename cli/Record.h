// --record FILE: the run's activity record, as the window's "Save activity record..." writes it.
#pragma once

#include <string>

#include "Context.h"

namespace cli {

// Before the command runs: an existing file is never replaced, so the run is refused at once.
void CheckRecordFile(platform::IFileSystem& files, const std::wstring& path);
// After the command: writes the record; the run's exit status, or kFile when a run that was
// done could not keep its record.
int SaveRecord(Context& ctx, const std::wstring& path, int status);

}  // namespace cli
