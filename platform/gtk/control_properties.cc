// The properties of a window's controls, read and written by template name.
#include <algorithm>
#include <string>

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

// What a label or text box of its fixed size can show of a text: no more lines than its height
// holds and no more characters to a line than it has pixels across. The rest is dropped before it
// reaches the layout, which would spend time and memory on all of it.
std::string ShownPart(GtkWidget* widget, std::string utf8) {
  int width = -1, height = -1;
  for (GtkWidget* sized = widget; sized != nullptr && (width <= 0 || height <= 0);
       sized = gtk_widget_get_parent(sized)) {
    gtk_widget_get_size_request(sized, &width, &height);
  }
  if (width <= 0 || height <= 0) return utf8;
  PangoFontMetrics* metrics =
      pango_context_get_metrics(gtk_widget_get_pango_context(widget), nullptr, nullptr);
  const int lineHeight =
      (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
      PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  const std::size_t most = static_cast<std::size_t>(width + 1) *
                           static_cast<std::size_t>(height / std::max(lineHeight, 1) + 1);
  const char* end = utf8.c_str();
  const char* const last = utf8.c_str() + utf8.size();
  for (std::size_t shown = 0; shown < most && end < last; ++shown) end = g_utf8_next_char(end);
  utf8.resize(static_cast<std::size_t>(std::min(end, last) - utf8.c_str()));
  return utf8;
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
      } else if (GTK_IS_BUTTON(widget)) {
        g_object_set(widget, "label", utf8.c_str(), nullptr);
      } else if (GTK_IS_LABEL(widget) && !ZW_IS_LINK_BOX(widget)) {
        g_object_set(widget, "label", ShownPart(widget, std::move(utf8)).c_str(), nullptr);
      }
      return;
    case TextProperty::EditText:
      if (GTK_IS_ENTRY(widget)) {
        gtk_entry_set_text(GTK_ENTRY(widget), utf8.c_str());
      } else if (GTK_IS_TEXT_VIEW(widget)) {
        utf8 = ShownPart(widget, std::move(utf8));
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
