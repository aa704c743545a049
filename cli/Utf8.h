// UTF-8 for everything the program reads from and writes to the outside (arguments, output,
// settings files); wide text inside, as the core keeps it.
#pragma once

#include "platform/Utf8.h"

namespace cli {

using platform::FileNameFromUtf8;
using platform::FromUtf8;
using platform::ToUtf8;

}  // namespace cli
