// The services one controller window is given by its front end.
#pragma once

#include "platform/Clock.h"
#include "platform/Devices.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "platform/WindowHost.h"

namespace platform {

struct Platform {
    IWindowHost& host;
    IClock& clock;
    ISerialPorts& serialPorts;
    IHidBus& hidBus;
    IFileSystem& files;
    const ITextCodec& codec;
};

}  // namespace platform
