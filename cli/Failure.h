// How a command ends early: the exit status and the message for standard error.
#pragma once

#include <string>

namespace cli {

namespace status {
constexpr int kDone = 0;
constexpr int kLink = 1;           // the cleaner did not answer or the link failed
constexpr int kUsage = 2;          // usage error, a value refused, a confirmation not given
constexpr int kFile = 3;           // a file could not be read, written or kept
// The cleaner was changed as asked, but a file of the run (--record) could not be written.
constexpr int kChangedFileNotWritten = 4;
// An error the program did not foresee: a fault in it, not in the cleaner, the link or a file.
constexpr int kUnexpected = 5;
constexpr int kInterrupted = 130;  // Ctrl-C ended a command that was not done
}  // namespace status

inline constexpr const char* kStandardOutputFailed = "cannot write to standard output";

struct Failure {
    int status;
    std::string message;
};

}  // namespace cli
