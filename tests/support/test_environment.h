// A hermetic environment for test and benchmark processes: XDG homes, HOME and GSettings point
// into a fresh temporary folder, so nothing of the user's desktop leaks in or is changed.
#pragma once

#include <filesystem>

namespace tests {

// Creates the temporary home (data, config, cache and runtime folders below it) and points the
// environment at it; gives the home. Call once, before GTK starts.
std::filesystem::path EnterHermeticEnvironment(const char* prefix);

// The home that EnterHermeticEnvironment made for this process.
const std::filesystem::path& TestHome();

}  // namespace tests
