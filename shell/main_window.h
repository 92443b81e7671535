// The main window: the template, its handler table and the program's entry.
#pragma once

#include "platform/settings.h"
#include "platform/window_host.h"

namespace shell {

extern const platform::WindowTemplate kMainWindow;

// Created: the caption shows the loading text until the first navigation replaces it.
void MainWindowCreated(platform::Window& window);

// Opens the main window, with no owner, on the given settings.
platform::Window& LoadMainWindow(const platform::Settings& settings);

// The whole program: the main window and the message loop until the last window is closed.
// Gives the process exit code.
int RunProgram(const platform::Settings& settings);

}  // namespace shell
