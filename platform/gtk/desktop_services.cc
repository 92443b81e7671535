// What the desktop does for the program: the message box and the default browser.
#include <gtk/gtk.h>

#include "platform/gtk/widgets.h"
#include "platform/window_host.h"

namespace platform {
namespace {

// The program's window the user is working in, so that the message box sits on it.
GtkWindow* ActiveProgramWindow() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (ZW_IS_WINDOW(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
        (active == nullptr || gtk_window_is_active(window))) {
      active = window;
    }
  }
  g_list_free(toplevels);
  return active;
}

}  // namespace

void ShowMessageBox(const Text& text, const Text& caption) {
  std::string message = TextToUtf8(text);
  GtkWidget* dialog =
      gtk_message_dialog_new(ActiveProgramWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                             GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), TextToUtf8(caption).c_str());
  // GTK 3 no longer draws the message type's icon itself; the warning sign goes left of the text.
  GtkWidget* text_area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  // The text can be selected and copied (an address, say).
  GList* labels = gtk_container_get_children(GTK_CONTAINER(text_area));
  for (GList* item = labels; item != nullptr; item = item->next) {
    if (GTK_IS_LABEL(item->data)) gtk_label_set_selectable(GTK_LABEL(item->data), TRUE);
  }
  g_list_free(labels);
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(gtk_widget_get_parent(text_area)), icon, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(gtk_widget_get_parent(text_area)), icon, 0);
  gtk_widget_show(icon);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool OpenInDefaultBrowser(const Text& url) {
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  const bool launched = g_app_info_launch_default_for_uri(TextToUtf8(url).c_str(),
                                                          G_APP_LAUNCH_CONTEXT(context), nullptr);
  g_object_unref(context);
  return launched;
}

}  // namespace platform
