#pragma once

#include <filesystem>

namespace tests {

// The temporary home of this test process (XDG data, config, cache and runtime folders below it).
const std::filesystem::path& TestHome();

}  // namespace tests
