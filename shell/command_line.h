// The program's command line: --help, --version, and at most one WAP address, which is opened
// through the gateway instead of the start site (the desktop entry passes the one it was given).
#pragma once

#include <cstdio>
#include <optional>

#include "platform/settings.h"

namespace shell {

// Reads the arguments into `settings`. Gives the exit code when the program is to end at once:
// 0 after printing the usage or the version to `out`, 2 after printing the fault and the usage
// to `err` for an unknown option or a second address.
std::optional<int> ReadCommandLine(int argc, const char* const* argv, platform::Settings& settings,
                                   std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace shell
