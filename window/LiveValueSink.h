// Where the poll cycle's live value reads go besides their boxes: the live chart while it is open.
// With none set, a read costs nothing more than before.
#pragma once

#include <string>

class ILiveValueSink {
  public:
    virtual ~ILiveValueSink() = default;
    // `text` is the reply now shown in box `controlId`, or null when the read got no valid reply
    // (the box keeps its old text).
    virtual void OnLiveValue(int controlId, const std::wstring* text) = 0;
};
