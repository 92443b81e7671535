// The program takes nothing from its command line or environment: its settings are built in.
#include "platform/settings.h"
#include "shell/embedded_gateway.h"
#include "shell/main_window.h"

int main() {
  platform::Settings settings = platform::BuiltInSettings();
  const shell::EmbeddedGateway gateway(settings);
  return shell::RunProgram(settings);
}
