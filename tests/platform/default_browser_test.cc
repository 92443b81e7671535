// OpenInDefaultBrowser reaches the handler that this test's XDG environment registers for http.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window_host.h"
#include "tests/support/test_environment.h"
#include "tests/support/wait.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DefaultBrowserTest, TheRegisteredHandlerGetsTheExactAddress) {
  const fs::path home = tests::TestHome();
  const fs::path received = home / "browser-received";
  const fs::path script = home / "fake-browser";
  fs::remove(received);
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << received.string() << ".tmp\"\n"
                        << "mv \"" << received.string() << ".tmp\" \"" << received.string()
                        << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directories(home / "data" / "applications");
  std::ofstream(home / "data" / "applications" / "zw-fake-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" << script.string()
      << " %u\nMimeType=x-scheme-handler/http;\n";
  std::ofstream(home / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=zw-fake-browser.desktop\n";

  const std::string address = "http://share.example.invalid/share?title=%E4%B8%AD&url=a&b=c d";
  OpenInDefaultBrowser(address);
  ASSERT_TRUE(tests::WaitUntil([&] { return fs::exists(received); }, 5000ms));
  EXPECT_EQ(Contents(received), address);
}

}  // namespace
}  // namespace platform
