// The command line of `quivelta`: parses it, runs the command, and turns the outcome into the
// exit status and messages on standard error.
#pragma once

#include <string>
#include <vector>

#include "Console.h"
#include "Context.h"

namespace cli {

// `arguments` without the program's own name, UTF-8.
int Main(const std::vector<std::string>& arguments, Backends& backends, IConsole& console);

}  // namespace cli
