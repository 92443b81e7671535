#include "platform/native_windows.h"

#include <unordered_map>

namespace platform {
namespace {

// Handles start high enough that no one mistakes them for small integers and stay positive as
// signed 32-bit numbers, which is how callers walking the tree test them.
constexpr WindowHandle kFirstHandle = 0x10000;

struct HandleTable {
  std::unordered_map<WindowHandle, GtkWidget*> widgets;
  WindowHandle next = kFirstHandle;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

GQuark HandleQuark() {
  static const GQuark quark = g_quark_from_static_string("zw-window-handle");
  return quark;
}

void ForgetWidget(GtkWidget* widget, gpointer) {
  auto handle = GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(widget), HandleQuark()));
  Table().widgets.erase(handle);
}

// The children of `parent` in widget order; the top-level windows for the desktop (0).
GList* ChildrenOf(WindowHandle parent) {
  if (parent == 0) return gtk_window_list_toplevels();
  GtkWidget* widget = WidgetOfHandle(parent);
  if (widget == nullptr || !GTK_IS_CONTAINER(widget)) return nullptr;
  return gtk_container_get_children(GTK_CONTAINER(widget));
}

}  // namespace

WindowHandle HandleOfWidget(GtkWidget* widget) {
  if (widget == nullptr) return 0;
  if (auto handle = GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(widget), HandleQuark()))) {
    return handle;
  }
  HandleTable& table = Table();
  WindowHandle handle = table.next++;
  table.widgets[handle] = widget;
  g_object_set_qdata(G_OBJECT(widget), HandleQuark(), GUINT_TO_POINTER(handle));
  g_signal_connect(widget, "destroy", G_CALLBACK(ForgetWidget), nullptr);
  return handle;
}

GtkWidget* WidgetOfHandle(WindowHandle window) {
  const auto& widgets = Table().widgets;
  auto found = widgets.find(window);
  return found == widgets.end() ? nullptr : found->second;
}

std::string WindowClassName(WindowHandle window) {
  GtkWidget* widget = WidgetOfHandle(window);
  return widget == nullptr ? std::string() : G_OBJECT_TYPE_NAME(widget);
}

WindowHandle NextChildWindow(WindowHandle parent, WindowHandle after) {
  GList* children = ChildrenOf(parent);
  GtkWidget* previous = after == 0 ? nullptr : WidgetOfHandle(after);
  GList* next = children;
  if (after != 0) {
    GList* at = previous == nullptr ? nullptr : g_list_find(children, previous);
    next = at == nullptr ? nullptr : at->next;
  }
  WindowHandle result = next == nullptr ? 0 : HandleOfWidget(GTK_WIDGET(next->data));
  g_list_free(children);
  return result;
}

}  // namespace platform
