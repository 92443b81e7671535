// The host's HTTP fetch, with the bound it keeps.
#pragma once

#include <chrono>

namespace platform {

// The longest a fetch may take, redirects included, before it gives no bytes.
inline constexpr std::chrono::seconds kHttpFetchBound{10};

}  // namespace platform
