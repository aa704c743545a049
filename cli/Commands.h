// The commands of `quivelta`. Each returns the exit status when it is done and throws a Failure
// when it is not.
#pragma once

#include <string>
#include <vector>

#include "Context.h"

namespace cli {

int PortsCommand(Context& ctx, bool json);
int InfoCommand(Context& ctx, bool json);
int SettingsShowCommand(Context& ctx, bool json);
int SettingsExportCommand(Context& ctx, const std::wstring& path, bool force);
int SettingsImportCommand(Context& ctx, const std::wstring& path, bool yes);
int SettingsSetCommand(Context& ctx, const std::vector<std::string>& assignments, bool yes);
int ClockSetCommand(Context& ctx);
int DisplayCommand(Context& ctx, bool watch);
int KeyCommand(Context& ctx, const std::string& key);
// With `svgPath`, the chart of the values read is written there when the rows are done or at
// Ctrl-C.
int LiveCommand(Context& ctx, int count, int intervalMs, bool csv, const std::wstring& svgPath);
int LogSaveCommand(Context& ctx, const std::wstring& path, bool force);
int LogShowCommand(Context& ctx);
int LogClearCommand(Context& ctx, bool yes);
int ServiceCommand(Context& ctx, const std::string& action);
int RebootCommand(Context& ctx, bool yes);

}  // namespace cli
