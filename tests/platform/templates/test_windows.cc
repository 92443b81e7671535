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

}  // namespace tests
