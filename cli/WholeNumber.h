// Numbers given on the command line or in a settings file: whole decimal numbers only (the
// helper both programs share).
#pragma once

#include "platform/WholeNumber.h"

namespace cli {

using platform::ParseWholeNumber;
using platform::ParseWholeNumberIn;

}  // namespace cli
