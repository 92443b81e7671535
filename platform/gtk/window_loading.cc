// Windows from templates: building, handler binding, ownership, one instance per template, and the
// message loop that lasts as long as any of them.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/host_window.h"
#include "platform/gtk/template_settings.h"
#include "platform/gtk/widgets.h"

namespace platform {
namespace {

struct OpenWindows {
  std::map<std::string, std::unique_ptr<Window>, std::less<>> byTemplate;
  GMainLoop* loop = nullptr;  // of RunMessageLoop, while it runs
};

OpenWindows& Open() {
  static OpenWindows open;
  return open;
}

// Frees a closed window's record once the current handler, which may be the window's own, has
// returned.
void FreeLater(Window* window) {
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer record) -> gboolean {
        delete static_cast<Window*>(record);
        return G_SOURCE_REMOVE;
      },
      window, nullptr);
}

// Keeps the record of a window while code that works on it runs.
class InUse {
 public:
  explicit InUse(Window& window) : window_(window) { window_.EnterHandler(); }
  ~InUse() {
    if (window_.LeaveHandler()) FreeLater(&window_);
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  Window& window_;
};

// A closure that runs one handler with its window, whatever the signal's parameters.
struct HandlerClosure {
  GClosure closure;
  Window* window;
  Handler handler;
};

void RunHandler(GClosure* closure, GValue*, guint, const GValue*, gpointer, gpointer) {
  auto* bound = reinterpret_cast<HandlerClosure*>(closure);
  if (!bound->window->deliversEvents()) return;
  InUse inUse(*bound->window);
  bound->handler(*bound->window);
}

struct Binding {
  Window* window;
  std::span<const HandlerBinding> handlers;
};

void ConnectHandler(GtkBuilder*, GObject* object, const gchar* signal, const gchar* name, GObject*,
                    GConnectFlags flags, gpointer data) {
  const auto& binding = *static_cast<Binding*>(data);
  for (const HandlerBinding& entry : binding.handlers) {
    if (entry.name != name) continue;
    auto* bound =
        reinterpret_cast<HandlerClosure*>(g_closure_new_simple(sizeof(HandlerClosure), nullptr));
    bound->window = binding.window;
    bound->handler = entry.handler;
    g_closure_set_marshal(&bound->closure, RunHandler);
    g_signal_connect_closure(object, signal, &bound->closure, (flags & G_CONNECT_AFTER) != 0);
    return;
  }
  // A name no table binds stays unbound: its event has no handler yet.
}

void WindowDestroyed(GtkWidget*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  window->StopDeliveringEvents();
  OpenWindows& open = Open();
  auto found = open.byTemplate.find(window->templateName());
  if (found == open.byTemplate.end() || found->second.get() != window) return;
  Window* record = found->second.release();
  open.byTemplate.erase(found);
  if (record->MarkClosed()) FreeLater(record);
  if (open.byTemplate.empty() && open.loop != nullptr) g_main_loop_quit(open.loop);
}

std::string TemplateXml(const WindowTemplate& windowTemplate) {
  std::string path(windowTemplate.resourcePath);
  GError* error = nullptr;
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (bytes == nullptr) g_error("window template %s: %s", path.c_str(), error->message);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string xml(data, size);
  g_bytes_unref(bytes);
  return xml;
}

}  // namespace

Window::Window(const WindowTemplate& windowTemplate, const Settings& settings, GtkBuilder* builder,
               GtkWindow* widget)
    : templateName_(windowTemplate.name), settings_(settings), builder_(builder), widget_(widget) {}

Window::~Window() { g_object_unref(builder_); }

GtkWidget* Window::Control(std::string_view name) const {
  if (name.empty()) return GTK_WIDGET(widget_);
  GObject* object = gtk_builder_get_object(builder_, std::string(name).c_str());
  return GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

void InitWindowHost() {
  static bool done = false;
  if (done) return;
  done = true;
  gtk_init(nullptr, nullptr);
  RegisterWidgetTypes();
  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_resource(style, "/zelvanowap/platform/host.css");
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
}

Window& LoadWindow(const WindowTemplate& windowTemplate, Window* owner, const Settings& settings) {
  InitWindowHost();
  OpenWindows& open = Open();
  if (auto found = open.byTemplate.find(windowTemplate.name); found != open.byTemplate.end()) {
    gtk_window_present(found->second->widget());
    return *found->second;
  }

  GtkBuilder* builder = gtk_builder_new();
  std::string xml = ExpandAddressSettings(TemplateXml(windowTemplate), settings);
  GError* error = nullptr;
  if (gtk_builder_add_from_string(builder, xml.data(), xml.size(), &error) == 0) {
    g_error("window template %.*s: %s", static_cast<int>(windowTemplate.resourcePath.size()),
            windowTemplate.resourcePath.data(), error->message);
  }
  std::string name(windowTemplate.name);
  GObject* object = gtk_builder_get_object(builder, name.c_str());
  if (!GTK_IS_WINDOW(object)) g_error("window template has no window %s", name.c_str());
  GtkWindow* widget = GTK_WINDOW(object);

  auto record = std::make_unique<Window>(windowTemplate, settings, builder, widget);
  Window& window = *record;
  open.byTemplate.emplace(name, std::move(record));
  Binding binding{&window, windowTemplate.handlers};
  gtk_builder_connect_signals_full(builder, ConnectHandler, &binding);
  g_signal_connect(widget, "destroy", G_CALLBACK(WindowDestroyed), &window);
  if (owner != nullptr) {
    gtk_window_set_transient_for(widget, owner->widget());
    gtk_window_set_destroy_with_parent(widget, TRUE);
  }

  window.StartDeliveringEvents();
  InUse inUse(window);
  if (ZW_IS_WINDOW(widget)) g_signal_emit_by_name(widget, "created");
  // A Created handler may have closed its window already.
  if (window.deliversEvents()) gtk_widget_show(GTK_WIDGET(widget));
  return window;
}

const Settings& WindowSettings(Window& window) { return window.settings(); }

void RunMessageLoop() {
  OpenWindows& open = Open();
  if (open.byTemplate.empty()) return;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GMainLoop* outer = std::exchange(open.loop, loop);
  g_main_loop_run(loop);
  open.loop = outer;
  g_main_loop_unref(loop);
  // Free the records of the windows that just closed.
  ProcessPendingEvents();
}

void ProcessPendingEvents() {
  // Bounded, so that a view that keeps posting work cannot hold the caller forever.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

}  // namespace platform
