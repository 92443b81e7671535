// The top-level window of every template.
#include <string>

#include "platform/gtk/widgets.h"

struct _ZwWindow {
  GtkWindow parent_instance;
  gboolean escape_closes;
  gboolean background_drag;
  gboolean keep_above;
  gboolean dialog_frame;
  std::string* class_name;
};

G_DEFINE_TYPE(ZwWindow, zw_window, GTK_TYPE_WINDOW)

namespace {

enum {
  PROP_0,
  PROP_ESCAPE_CLOSES,
  PROP_BACKGROUND_DRAG,
  PROP_KEEP_ABOVE,
  PROP_DIALOG_FRAME,
  PROP_CLASS_NAME,
  N_PROPS
};
enum { SIGNAL_CREATED, N_SIGNALS };
guint signals[N_SIGNALS];

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  ZwWindow* self = ZW_WINDOW(object);
  switch (id) {
    case PROP_ESCAPE_CLOSES:
      self->escape_closes = g_value_get_boolean(value);
      break;
    case PROP_BACKGROUND_DRAG:
      self->background_drag = g_value_get_boolean(value);
      break;
    case PROP_KEEP_ABOVE:
      // GtkWindow keeps this only as a request to the window manager, with no property of its own.
      self->keep_above = g_value_get_boolean(value);
      gtk_window_set_keep_above(GTK_WINDOW(self), self->keep_above);
      break;
    case PROP_DIALOG_FRAME:
      self->dialog_frame = g_value_get_boolean(value);
      break;
    case PROP_CLASS_NAME: {
      const char* name = g_value_get_string(value);
      *self->class_name = name ? name : "";
      // The window class is fixed when the window is realised; templates set it before that.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      if (!self->class_name->empty()) {
        gtk_window_set_wmclass(GTK_WINDOW(self), name, name);
      }
      G_GNUC_END_IGNORE_DEPRECATIONS
      break;
    }
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  ZwWindow* self = ZW_WINDOW(object);
  switch (id) {
    case PROP_ESCAPE_CLOSES:
      g_value_set_boolean(value, self->escape_closes);
      break;
    case PROP_BACKGROUND_DRAG:
      g_value_set_boolean(value, self->background_drag);
      break;
    case PROP_KEEP_ABOVE:
      g_value_set_boolean(value, self->keep_above);
      break;
    case PROP_DIALOG_FRAME:
      g_value_set_boolean(value, self->dialog_frame);
      break;
    case PROP_CLASS_NAME:
      g_value_set_string(value, self->class_name->c_str());
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void Finalize(GObject* object) {
  delete ZW_WINDOW(object)->class_name;
  G_OBJECT_CLASS(zw_window_parent_class)->finalize(object);
}

gboolean KeyPress(GtkWidget* widget, GdkEventKey* event) {
  ZwWindow* self = ZW_WINDOW(widget);
  if (event->keyval == GDK_KEY_Escape && self->escape_closes) {
    gtk_window_close(GTK_WINDOW(self));
    return GDK_EVENT_STOP;
  }
  return GTK_WIDGET_CLASS(zw_window_parent_class)->key_press_event(widget, event);
}

// Presses reach the window only when no control took them. A press on a label, on a container's
// background or on the window's own starts a move.
gboolean ButtonPress(GtkWidget* widget, GdkEventButton* event) {
  ZwWindow* self = ZW_WINDOW(widget);
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  bool onBackground = target == widget || GTK_IS_FIXED(target) || ZW_IS_GROUP_BOX(target) ||
                      (GTK_IS_LABEL(target) && !ZW_IS_LINK_BOX(target));
  if (self->background_drag && event->button == GDK_BUTTON_PRIMARY &&
      event->type == GDK_BUTTON_PRESS && onBackground) {
    gtk_window_begin_move_drag(GTK_WINDOW(self), static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                               event->time);
    return GDK_EVENT_STOP;
  }
  return GTK_WIDGET_CLASS(zw_window_parent_class)->button_press_event(widget, event);
}

// GTK asks the window manager for every function of a normal window; a dialog frame asks for a
// title bar with the system menu and close box, and for moving and closing only.
void Realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(zw_window_parent_class)->realize(widget);
  if (!ZW_WINDOW(widget)->dialog_frame) return;
  GdkWindow* surface = gtk_widget_get_window(widget);
  gdk_window_set_functions(surface, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      surface, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

}  // namespace

static void zw_window_class_init(ZwWindowClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->finalize = Finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->key_press_event = KeyPress;
  widget->button_press_event = ButtonPress;
  widget->realize = Realize;

  auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(object, PROP_ESCAPE_CLOSES,
                                  g_param_spec_boolean("escape-closes", "Escape closes",
                                                       "Escape closes the window", FALSE, flags));
  g_object_class_install_property(
      object, PROP_BACKGROUND_DRAG,
      g_param_spec_boolean("background-drag", "Background drag",
                           "Dragging the background or a label moves the window", FALSE, flags));
  g_object_class_install_property(
      object, PROP_KEEP_ABOVE,
      g_param_spec_boolean("keep-above", "Keep above",
                           "The window stays above all other windows of the desktop", FALSE,
                           flags));
  g_object_class_install_property(
      object, PROP_DIALOG_FRAME,
      g_param_spec_boolean("dialog-frame", "Dialog frame",
                           "Title bar with system menu and close box, no minimise or maximise",
                           FALSE, flags));
  g_object_class_install_property(
      object, PROP_CLASS_NAME,
      g_param_spec_string("class-name", "Class name", "Window class", "", flags));
  signals[SIGNAL_CREATED] = g_signal_new("created", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                         nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void zw_window_init(ZwWindow* self) {
  self->class_name = new std::string;
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(self)), "zw-window");
  gtk_widget_add_events(GTK_WIDGET(self), GDK_BUTTON_PRESS_MASK);
}
