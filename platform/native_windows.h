// The host's window handles as a tree that can be searched: class names and child order, as the
// page automation object needs them to find a browser's document window.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/window_host.h"

namespace platform {

// Class name of the browser's document window: the type name of the engine's view widget.
inline constexpr std::string_view kBrowserDocumentClass = "WebKitWebView";

// The class name of the window (its widget's type name); empty when the handle names no window.
std::string WindowClassName(WindowHandle window);

// The child of `parent` that follows `after` in widget order (the first child when `after` is 0);
// 0 when there is none. Parent 0 stands for the desktop: its children are the top-level windows.
WindowHandle NextChildWindow(WindowHandle parent, WindowHandle after);

// The handle of a widget, handed out on first use; 0 for null. The handle dies with the widget.
WindowHandle HandleOfWidget(GtkWidget* widget);

// The widget of a live handle, or null.
GtkWidget* WidgetOfHandle(WindowHandle window);

}  // namespace platform
