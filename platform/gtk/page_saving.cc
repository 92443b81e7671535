#include "platform/page_saving.h"

#include <gtk/gtk.h>

namespace platform {
namespace {

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* view = static_cast<GWeakRef*>(data);
  auto* shown = static_cast<WebKitWebView*>(g_weak_ref_get(view));
  if (response == GTK_RESPONSE_ACCEPT && shown != nullptr) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    if (file != nullptr) {
      webkit_web_view_save_to_file(shown, file, WEBKIT_SAVE_MODE_MHTML, nullptr, nullptr, nullptr);
      g_object_unref(file);
    }
  }
  if (shown != nullptr) g_object_unref(shown);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void OfferToSavePage(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      "Save As", gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
      GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT,
      nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "page.mht");
  auto* weak = g_new0(GWeakRef, 1);
  g_weak_ref_init(weak, view);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(OnResponse), weak,
      [](gpointer data, GClosure*) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
      },
      G_CONNECT_DEFAULT);
  // Not modal: the program and its waits go on while the user chooses.
  gtk_widget_show(dialog);
}

}  // namespace platform
