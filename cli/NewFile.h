// Files the command line makes for a run's by-products (--record, --svg): never one that exists,
// and never half-written: the bytes go to a staging file that takes the name only when whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/Files.h"

namespace cli {

// Throws the file failure, naming `option`, when a file is at `path` (or it could not be
// replaced); called before the command runs, so nothing is lost.
void CheckNewFile(platform::IFileSystem& files, const std::wstring& path, std::string_view option);
bool WriteNewFile(platform::IFileSystem& files, const std::wstring& path, const std::string& bytes);

}  // namespace cli
