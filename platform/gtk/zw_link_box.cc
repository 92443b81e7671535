// The link box: a label showing its address as a link; a click opens the address in the default
// browser without any program handler.
#include <string>

#include "platform/gtk/widgets.h"
#include "platform/text.h"
#include "platform/window_host.h"

struct _ZwLinkBox {
  GtkLabel parent_instance;
  std::string* address;
};

G_DEFINE_TYPE(ZwLinkBox, zw_link_box, GTK_TYPE_LABEL)

namespace {

enum { PROP_0, PROP_ADDRESS, N_PROPS };

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  ZwLinkBox* self = ZW_LINK_BOX(object);
  if (id != PROP_ADDRESS) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  const char* address = g_value_get_string(value);
  *self->address = address ? address : "";
  char* markup = g_markup_printf_escaped("<a href=\"%s\">%s</a>", self->address->c_str(),
                                         self->address->c_str());
  gtk_label_set_markup(GTK_LABEL(self), markup);
  g_free(markup);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id != PROP_ADDRESS) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    return;
  }
  g_value_set_string(value, ZW_LINK_BOX(object)->address->c_str());
}

void Finalize(GObject* object) {
  delete ZW_LINK_BOX(object)->address;
  G_OBJECT_CLASS(zw_link_box_parent_class)->finalize(object);
}

gboolean ActivateLink(GtkLabel* label, const gchar*) {
  platform::OpenInDefaultBrowser(platform::TextFromUtf8(*ZW_LINK_BOX(label)->address));
  return TRUE;
}

}  // namespace

static void zw_link_box_class_init(ZwLinkBoxClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->finalize = Finalize;
  GTK_LABEL_CLASS(klass)->activate_link = ActivateLink;
  g_object_class_install_property(
      object, PROP_ADDRESS,
      g_param_spec_string("address", "Address", "Address shown and opened", "",
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

static void zw_link_box_init(ZwLinkBox* self) {
  self->address = new std::string;
  gtk_label_set_track_visited_links(GTK_LABEL(self), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(self)), "zw-link");
}
