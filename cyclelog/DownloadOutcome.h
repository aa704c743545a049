// How a cycle-log download ended.
#pragma once

namespace cyclelog {

enum class DownloadOutcome {
    kNotStarted,   // no record was asked for: the record length was not read or is too short
    kComplete,     // every record fetched and every byte written
    kAborted,      // "Abort" answered Yes
    kCorrupted,    // a chunk failed every try: the corrupted-transmission notice was shown
    kWriteFailed,  // the output could not be written, flushed or closed
};

}  // namespace cyclelog
