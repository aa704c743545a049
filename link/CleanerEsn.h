// The ESN of a cleaner on USB, read in one short exchange of its own, for the link choice and
// `quivelta ports --watch`.
#pragma once

#include <optional>
#include <string>

#include "platform/Devices.h"
#include "platform/TextCodec.h"

// Opens the cleaner at `path` for exchanges, asks its ESN once (waiting up to 500 ms for the
// reply) and closes it again. None when another program holds it, it cannot be opened or set
// up, or no valid reply came. The open takes the cleaner for the exchange's length, so no
// other program's replies can be read here nor this request's reply there.
std::optional<std::wstring> ReadCleanerEsn(platform::IHidBus& bus,
                                           const platform::ITextCodec& codec,
                                           const std::wstring& path);
