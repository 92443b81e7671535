#include "tests/platform/templates/test_windows.h"

#include <gtk/gtk.h>

#include "platform/native_windows.h"

namespace tests {
namespace {

void Created(platform::Window& window) {
  ++Events().created;
  Events().visibleWhenCreated = gtk_widget_get_visible(GTK_WIDGET(WidgetOf(window)));
}

constexpr platform::HandlerBinding kTestWindowHandlers[] = {
    {"test_window_created", Created},
    {"edit_changed", [](platform::Window&) { ++Events().editChanged; }},
    {"button_clicked", [](platform::Window&) { ++Events().buttonClicked; }},
    {"browser_about_to_navigate", [](platform::Window&) { ++Events().aboutToNavigate; }},
    {"browser_navigation_complete", [](platform::Window&) { ++Events().navigationComplete; }},
};

constexpr platform::HandlerBinding kOwnedWindowHandlers[] = {
    {"owned_window_created", [](platform::Window&) { ++Events().ownedCreated; }},
};

}  // namespace

WindowEvents& Events() {
  static WindowEvents events;
  return events;
}

void ResetEvents() { Events() = WindowEvents{}; }

GtkWindow* WidgetOf(platform::Window& window) {
  return GTK_WINDOW(platform::WidgetOfHandle(platform::GetControlHandle(window, "")));
}

void Close(platform::Window& window) {
  gtk_widget_destroy(GTK_WIDGET(WidgetOf(window)));
  platform::ProcessPendingEvents();
}

const platform::WindowTemplate kTestWindow{
    .name = "TestWindow",
    .resourcePath = "/zelvanowap/tests/test_window.ui",
    .handlers = kTestWindowHandlers,
};

const platform::WindowTemplate kOwnedWindow{
    .name = "OwnedWindow",
    .resourcePath = "/zelvanowap/tests/owned_window.ui",
    .handlers = kOwnedWindowHandlers,
};

void PressKey(GtkWindow* window, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  event->key.keyval = keyval;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(GTK_WIDGET(window), event);
  gdk_event_free(event);
  platform::ProcessPendingEvents();
}

}  // namespace tests
