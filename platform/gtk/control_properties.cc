// The properties of a window's controls, read and written by template name.
#include "platform/gtk/host_window.h"
#include "platform/gtk/widgets.h"
#include "platform/native_windows.h"

namespace platform {
namespace {

std::string TextOf(GtkTextBuffer* buffer) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  g_autofree char* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  return text;
}

std::string StringProperty(GtkWidget* widget, const char* name) {
  g_autofree char* value = nullptr;
  g_object_get(widget, name, &value, nullptr);
  return value ? value : "";
}

}  // namespace

Text GetProperty(Window& window, std::string_view control, TextProperty property) {
  GtkWidget* widget = window.Control(control);
  if (widget == nullptr) return {};
  switch (property) {
    case TextProperty::Caption:
      if (GTK_IS_WINDOW(widget)) return TextFromUtf8(StringProperty(widget, "title"));
      if (GTK_IS_BUTTON(widget) || (GTK_IS_LABEL(widget) && !ZW_IS_LINK_BOX(widget))) {
        return TextFromUtf8(StringProperty(widget, "label"));
      }
      return {};
    case TextProperty::EditText:
      if (GTK_IS_ENTRY(widget)) return TextFromUtf8(gtk_entry_get_text(GTK_ENTRY(widget)));
      if (GTK_IS_TEXT_VIEW(widget)) {
        return TextFromUtf8(TextOf(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget))));
      }
      return {};
    case TextProperty::Address:
      if (ZW_IS_BROWSER_BOX(widget) || ZW_IS_LINK_BOX(widget)) {
        return TextFromUtf8(StringProperty(widget, "address"));
      }
      return {};
  }
  return {};
}

bool GetProperty(Window& window, std::string_view control, TruthProperty property) {
  GtkWidget* widget = window.Control(control);
  switch (property) {
    case TruthProperty::Disabled:
      return GTK_IS_BUTTON(widget) && !gtk_widget_get_sensitive(widget);
  }
  return false;
}

void SetProperty(Window& window, std::string_view control, TextProperty property,
                 const Text& value) {
  GtkWidget* widget = window.Control(control);
  if (widget == nullptr) return;
  std::string utf8 = TextToUtf8(value);
  switch (property) {
    case TextProperty::Caption:
      if (GTK_IS_WINDOW(widget)) {
        gtk_window_set_title(GTK_WINDOW(widget), utf8.c_str());
      } else if (GTK_IS_BUTTON(widget) || (GTK_IS_LABEL(widget) && !ZW_IS_LINK_BOX(widget))) {
        g_object_set(widget, "label", utf8.c_str(), nullptr);
      }
      return;
    case TextProperty::EditText:
      if (GTK_IS_ENTRY(widget)) {
        gtk_entry_set_text(GTK_ENTRY(widget), utf8.c_str());
      } else if (GTK_IS_TEXT_VIEW(widget)) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), utf8.c_str(),
                                 static_cast<gint>(utf8.size()));
      }
      return;
    case TextProperty::Address:
      if (ZW_IS_BROWSER_BOX(widget) || ZW_IS_LINK_BOX(widget)) {
        g_object_set(widget, "address", utf8.c_str(), nullptr);
      }
      return;
  }
}

void SetProperty(Window& window, std::string_view control, TruthProperty property, bool value) {
  GtkWidget* widget = window.Control(control);
  switch (property) {
    case TruthProperty::Disabled:
      if (GTK_IS_BUTTON(widget)) gtk_widget_set_sensitive(widget, !value);
      return;
  }
}

WindowHandle GetControlHandle(Window& window, std::string_view control) {
  return HandleOfWidget(window.Control(control));
}

}  // namespace platform
