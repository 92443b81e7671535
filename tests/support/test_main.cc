// Test entry: a hermetic environment and an X display of its own, then one GTK init for the
// whole process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/test_display.h"
#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const auto home = tests::EnterHermeticEnvironment("zw-test");
  if (!tests::StartOwnDisplay()) {
    std::fprintf(stderr, "no Xvfb of its own: the tests share the display %s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run the tests under Xvfb\n");
    return 1;
  }
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
