// The group box: a GtkLayout, whose own window clips the children placed at its "x"/"y". Each
// child gets exactly the size its template gives it (width-request, height-request), even where
// the theme would ask for more, so that layouts keep the pixel geometry they were drawn with.
#include "platform/gtk/widgets.h"

struct _ZwGroupBox {
  GtkLayout parent_instance;
};

G_DEFINE_TYPE(ZwGroupBox, zw_group_box, GTK_TYPE_LAYOUT)

namespace {

void AllocateAsPlaced(GtkWidget* child, gpointer layout) {
  if (!gtk_widget_get_visible(child)) return;
  GtkAllocation place{};
  gtk_container_child_get(GTK_CONTAINER(layout), child, "x", &place.x, "y", &place.y, nullptr);
  GtkRequisition natural;
  gtk_widget_get_preferred_size(child, nullptr, &natural);
  gint width = -1, height = -1;
  gtk_widget_get_size_request(child, &width, &height);
  place.width = width >= 0 ? width : natural.width;
  place.height = height >= 0 ? height : natural.height;
  gtk_widget_size_allocate(child, &place);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  GTK_WIDGET_CLASS(zw_group_box_parent_class)->size_allocate(widget, allocation);
  gtk_container_forall(GTK_CONTAINER(widget), AllocateAsPlaced, widget);
}

}  // namespace

static void zw_group_box_class_init(ZwGroupBoxClass* klass) {
  GTK_WIDGET_CLASS(klass)->size_allocate = SizeAllocate;
}

static void zw_group_box_init(ZwGroupBox* self) {
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(self)), "zw-group-box");
}
