// OpenInDefaultBrowser reaches the handler that this test's XDG environment registers for http.
#include "tests/support/default_browser.h"

#include <gtest/gtest.h>

#include "platform/window_host.h"

namespace platform {
namespace {

TEST(DefaultBrowserTest, TheRegisteredHandlerGetsTheExactAddress) {
  tests::DefaultBrowser browser;
  const std::string address = "http://share.example.invalid/share?title=%E4%B8%AD&url=a&b=c d";
  EXPECT_TRUE(OpenInDefaultBrowser(address));
  EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>{address});
}

TEST(DefaultBrowserTest, NoHandlerIsReported) {
  tests::DefaultBrowser browser;
  {
    tests::NoDefaultBrowser none;
    EXPECT_FALSE(OpenInDefaultBrowser("http://site.example.invalid/page"));
  }
  EXPECT_TRUE(OpenInDefaultBrowser("http://site.example.invalid/again"));
  EXPECT_EQ(browser.WaitForAddresses(1),
            std::vector<std::string>{"http://site.example.invalid/again"});
}

}  // namespace
}  // namespace platform
