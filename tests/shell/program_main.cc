// The program's entry on settings given by the test: argv[1] is the gateway host and the site
// host, argv[2] the start site. Only tests build this; the program itself reads no arguments.
#include <cstdio>

#include "platform/settings.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HOST START_SITE\n", argv[0]);
    return 2;
  }
  platform::Settings settings = platform::BuiltInSettings();
  settings.gatewayHost = argv[1];
  settings.siteHost = argv[1];
  settings.startSite = argv[2];
  return shell::RunProgram(settings);
}
