#include "tests/support/widgets.h"

#include <string>

namespace tests {
namespace {

bool HasName(GtkWidget* widget, std::string_view name) {
  const char* own = gtk_buildable_get_name(GTK_BUILDABLE(widget));
  return own != nullptr && name == own;
}

}  // namespace

std::vector<GtkWindow*> OpenWindows(std::string_view name) {
  std::vector<GtkWindow*> windows;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    if (gtk_widget_get_visible(widget) && HasName(widget, name)) {
      windows.push_back(GTK_WINDOW(widget));
    }
  }
  g_list_free(toplevels);
  return windows;
}

GtkWindow* OpenWindow(std::string_view name) {
  const auto windows = OpenWindows(name);
  return windows.size() == 1 ? windows.front() : nullptr;
}

GtkWidget* FindControl(GtkWidget* root, std::string_view name) {
  if (root == nullptr || HasName(root, name)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next) {
    found = FindControl(GTK_WIDGET(item->data), name);
  }
  g_list_free(children);
  return found;
}

std::string WidgetText(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_BUTTON(widget)) {
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    return label ? label : "";
  }
  if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string result = text;
    g_free(text);
    return result;
  }
  return {};
}

void PressKey(GtkWindow* window, guint keyval) {
  // Held, because the press may close the window.
  auto* surface = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  GdkDevice* keyboard =
      gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(surface)));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(surface)),
                                    keyval, &keys, &count);
  const guint16 keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  g_free(keys);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    if (gdk_window_is_destroyed(surface)) break;
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(surface));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_object_unref(surface);
}

}  // namespace tests
