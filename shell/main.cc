// The program: its command line, then the main window on the built-in settings.
#include "platform/settings.h"
#include "shell/command_line.h"
#include "shell/embedded_gateway.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  platform::Settings settings = platform::BuiltInSettings();
  if (const auto exitCode = shell::ReadCommandLine(argc, argv, settings)) return *exitCode;
  const shell::EmbeddedGateway gateway(settings);
  return shell::RunProgram(settings);
}
