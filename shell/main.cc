// The program takes nothing from its command line or environment: its settings are built in.
#include "platform/settings.h"
#include "shell/main_window.h"

int main() { return shell::RunProgram(platform::BuiltInSettings()); }
