// The controls of a dialog template as a window without a window starts them.
#pragma once

#include <vector>

#include "platform/MemoryWindowHost.h"
#include "resources/DialogTemplate.h"

namespace resources {

// Every control with an id: captions as texts (edit boxes start empty), hidden ones invisible,
// combo boxes offering the link choices with none selected.
std::vector<platform::MemoryControl> MemoryControls(const DialogTemplate& dialog);

}  // namespace resources
