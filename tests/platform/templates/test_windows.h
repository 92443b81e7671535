// Templates for the window host's tests, and counters of the events their handlers saw.
#pragma once

#include <gtk/gtk.h>

#include "platform/window_host.h"

namespace tests {

struct WindowEvents {
  int created = 0;
  bool visibleWhenCreated = false;
  int editChanged = 0;
  int buttonClicked = 0;
  int aboutToNavigate = 0;
  int navigationComplete = 0;
  int ownedCreated = 0;
};

// Counts since the last Reset.
WindowEvents& Events();
void ResetEvents();

// The window's widget, and closing it as its close box would, its records freed afterwards.
GtkWindow* WidgetOf(platform::Window& window);
void Close(platform::Window& window);

extern const platform::WindowTemplate kTestWindow;
extern const platform::WindowTemplate kOwnedWindow;

}  // namespace tests
