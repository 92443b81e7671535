// OpenInDefaultBrowser reaches the handler that this test's XDG environment registers for http.
#include "tests/support/default_browser.h"

#include <gtest/gtest.h>

#include "platform/window_host.h"

namespace platform {
namespace {

TEST(DefaultBrowserTest, TheRegisteredHandlerGetsTheExactAddress) {
  tests::DefaultBrowser browser;
  const std::string address = "http://share.example.invalid/share?title=%E4%B8%AD&url=a&b=c d";
  OpenInDefaultBrowser(address);
  EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>{address});
}

}  // namespace
}  // namespace platform
