// Fixture pages of the late-bound tests, served by one loopback server for the whole test
// program, and the one view that shows them.
#pragma once

#include <string>

#include "tests/support/loopback_server.h"
#include "tests/support/page_fixture.h"

namespace tests {

// The shared server with every fixture page routed.
LoopbackServer& FixtureServer();
// The shared view.
PageFixture& SharedPage();

// Loads fixture `path` into the shared view; fails the test when it does not load.
platform::DispatchObject OpenFixture(const std::string& path);

// A page text with Chinese characters, an emoji (outside GBK) and U+2028.
inline constexpr char kWideText[] =
    "中文 \xF0\x9F\x98\x80 a\xE2\x80\xA8"
    "b";

}  // namespace tests
