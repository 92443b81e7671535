// Reaching the program's widgets from a test as GTK shows them: top-level windows and controls
// by their template ids, and key presses delivered as the display would deliver them.
#pragma once

#include <gtk/gtk.h>

#include <string_view>
#include <vector>

namespace tests {

// The open top-level windows whose template id is `name`.
std::vector<GtkWindow*> OpenWindows(std::string_view name);

// The one open window of that id, or null when none (or more than one) is open.
GtkWindow* OpenWindow(std::string_view name);

// The widget with template id `name` at or below `root`, or null.
GtkWidget* FindControl(GtkWidget* root, std::string_view name);

// The text of a label or button, or the contents of a text view, as UTF-8.
std::string WidgetText(GtkWidget* widget);

// Sends a press and a release of `keyval` to `window` through GTK's event dispatch.
void PressKey(GtkWindow* window, guint keyval);

}  // namespace tests
