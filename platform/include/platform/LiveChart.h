// The live chart's link to the controller window: the window hands each live value its poll cycle
// reads to a sink while a chart window has set one; with none set a read costs nothing more.
#pragma once

#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"

namespace platform {

class ILiveValueSink {
  public:
    virtual ~ILiveValueSink() = default;
    // `text` is the reply now shown in box `controlId`, or null when the read got no valid reply
    // (the box keeps its old text).
    virtual void OnLiveValue(int controlId, const std::wstring* text) = 0;
};

// What a chart window is given when it opens: the window's sink slot (set it while open, clear it
// on closing), the clock that stamps the values and the files its pictures and values go to.
struct LiveChartFeed {
    ILiveValueSink** sink;
    IClock& clock;
    IFileSystem& files;
};

}  // namespace platform
