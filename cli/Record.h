// --record FILE: the run's activity record, as the window's "Save activity record..." writes it.
#pragma once

#include <string>

#include "Context.h"
#include "NewFile.h"

namespace cli {

// After the command: writes the record into `file` (prepared before the command ran). Returns
// the run's exit status; when the record cannot be written, kFile for a run that was done, or
// kChangedFileNotWritten for one that changed the cleaner (`done` says how, e.g. "settings
// written and saved"; empty for a command that changes nothing).
int SaveRecord(Context& ctx, NewFile& file, int status, const std::string& done);

}  // namespace cli
