// The browser box: one WebKitWebView and the options and events the templates use.
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/widgets.h"
#include "platform/page_agent.h"

namespace {

// One event's delivery: a handler that waits for its page lets the engine raise the same event
// again; that one is held and runs once the handler has returned, never inside it.
struct Delivery {
  bool running = false;
  bool held = false;
  std::string address;  // of the latest event held
};

struct BoxState {
  std::string address;        // the last address written, until the view has one of its own
  bool addressWaits = false;  // written, and its load has not yet committed or failed
  guint watch = 0;            // the source looking at it meanwhile
  std::array<Delivery, 2> deliveries;
};

}  // namespace

struct _ZwBrowserBox {
  GtkBin parent_instance;
  WebKitWebView* view;
  BoxState* state;
  gboolean silent;
  gint text_size;
  gboolean offline;
};

G_DEFINE_TYPE(ZwBrowserBox, zw_browser_box, GTK_TYPE_BIN)

namespace {

enum { PROP_0, PROP_ADDRESS, PROP_SILENT, PROP_TEXT_SIZE, PROP_OFFLINE, N_PROPS };
enum { SIGNAL_ABOUT_TO_NAVIGATE, SIGNAL_NAVIGATION_COMPLETE, N_SIGNALS };
guint signals[N_SIGNALS];

constexpr char kNavigationWorld[] = "zw-navigation";
constexpr char kNavigationChannel[] = "zwNavigationComplete";
constexpr gint kMediumTextSize = 2;
// Five text sizes, smallest to largest; only the text grows, the page keeps its layout width.
constexpr std::array<double, 5> kTextZoom = {0.7, 0.85, 1.0, 1.15, 1.3};

const char* NavigationScript() {
  static GBytes* script = g_resources_lookup_data("/zelvanowap/platform/navigation_script.js",
                                                  G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  return static_cast<const char*>(g_bytes_get_data(script, nullptr));
}

// A web process that passes this is ended. A view on a gateway page takes about 170 MB and a page
// of 1,000 frames about 830 MB; 1.5 GB leaves room for both, while a page allocating without bound
// is stopped at about 2 GB within a second, polled every half second.
constexpr guint kWebProcessMemoryLimitMb = 1536;
constexpr double kMemoryPollSeconds = 0.5;
// How often a written address that has not committed yet is looked at: longer than a web process
// takes to start on a loaded machine, so that a slow start is not mistaken for a lost load.
constexpr guint kWatchMs = 3000;

WebKitWebContext* WebContext() {
  static WebKitWebContext* context = [] {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
    // The engine's default never ends a process; end it at the limit, after trying to free.
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
    auto* made = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    platform::PrepareWebContext(made);
    return made;
  }();
  return context;
}

void Raise(ZwBrowserBox* self, std::size_t event, const char* address) {
  Delivery& delivery = self->state->deliveries[event];
  delivery.address = address;
  if (delivery.running) {
    delivery.held = true;
    return;
  }
  g_object_ref(self);
  delivery.running = true;
  do {
    delivery.held = false;
    const std::string now = delivery.address;
    g_signal_emit(self, signals[event], 0, now.c_str());
  } while (delivery.held);
  delivery.running = false;
  g_object_unref(self);
}

void Load(ZwBrowserBox* self);

// A written address is watched until its load commits or fails. A page stuck in a script never
// takes it (the engine then marks the process unresponsive, a few seconds after asking): that
// process is ended and the address loads in a fresh one. A navigation the engine dropped while
// the view's process was starting (the view idle, nothing committed) is sent again.
gboolean WatchWrittenAddress(gpointer data) {
  auto* self = static_cast<ZwBrowserBox*>(data);
  if (!self->state->addressWaits) {
    self->state->watch = 0;
    return G_SOURCE_REMOVE;
  }
  if (!webkit_web_view_get_is_web_process_responsive(self->view) ||
      !webkit_web_view_is_loading(self->view)) {
    Load(self);
  }
  return G_SOURCE_CONTINUE;
}

void Load(ZwBrowserBox* self) {
  const std::string& address = self->state->address;
  if (address.empty()) return;
  if (!webkit_web_view_get_is_web_process_responsive(self->view)) {
    webkit_web_view_terminate_web_process(self->view);
  }
  self->state->addressWaits = true;
  if (self->state->watch == 0) {
    self->state->watch = g_timeout_add(kWatchMs, WatchWrittenAddress, self);
  }
  webkit_web_view_load_uri(self->view, address.c_str());
}

// Marked unresponsive while an address waits: no need to wait for the next look.
void ResponsivenessChanged(WebKitWebView* view, GParamSpec*, ZwBrowserBox* self) {
  if (!webkit_web_view_get_is_web_process_responsive(view) && self->state->addressWaits) {
    Load(self);
  }
}

void LoadChanged(WebKitWebView*, WebKitLoadEvent event, ZwBrowserBox* self) {
  if (event == WEBKIT_LOAD_COMMITTED) self->state->addressWaits = false;
}

// A short page of the box's own in place of the failed one, its text within the part of the page
// that the main window shows.
void ShowErrorPage(ZwBrowserBox* self, const char* address, const char* reason) {
  g_autofree char* shown = g_markup_escape_text(address, -1);
  g_autofree char* html = g_strdup_printf(
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>无法打开网页</title><style>"
      "body{margin:0}div{position:absolute;left:263px;top:221px;width:500px;padding:10px;"
      "font:14px sans-serif;overflow-wrap:anywhere}</style></head><body><div>"
      "<p>无法打开网页：</p><p>%s</p><p>%s</p></div></body></html>",
      shown, reason);
  webkit_web_view_load_alternate_html(self->view, html, address, nullptr);
}

gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, const char* address, GError* error,
                    ZwBrowserBox* self) {
  // Replaced by a newer load, which is still watched: nothing failed.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  self->state->addressWaits = false;
  // Stopped by a policy (the box's own, or a download): nothing to show.
  if (error->domain == WEBKIT_POLICY_ERROR) return FALSE;
  ShowErrorPage(self, address, "请检查网址和网络连接后再试。");
  return TRUE;
}

void ProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                       ZwBrowserBox* self) {
  // The box ended it itself, to load a new address.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* address = webkit_web_view_get_uri(view);
  ShowErrorPage(self, address != nullptr ? address : self->state->address.c_str(),
                reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                    ? "网页占用的内存过多，已被关闭。"
                    : "显示网页的进程意外退出。");
}

bool IsNetworkAddress(const char* uri) {
  g_autofree char* scheme = g_uri_parse_scheme(uri);
  return scheme != nullptr &&
         (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      ZwBrowserBox* self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Raise(self, SIGNAL_ABOUT_TO_NAVIGATE, uri);
  // WebKit offers no cache-only loading per view: an offline box fetches nothing at all.
  if (self->offline && IsNetworkAddress(uri)) {
    self->state->addressWaits = false;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void DocumentLoaded(WebKitUserContentManager*, WebKitJavascriptResult* result, ZwBrowserBox* self) {
  g_autofree char* address = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  Raise(self, SIGNAL_NAVIGATION_COMPLETE, address);
}

// A silent box lets the engine show nothing of its own: script dialogs, log-in prompts and
// permission questions are answered as if dismissed.
gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog*, ZwBrowserBox* self) {
  return self->silent;
}

gboolean Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, ZwBrowserBox* self) {
  if (!self->silent) return FALSE;
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, ZwBrowserBox* self) {
  if (!self->silent) return FALSE;
  webkit_permission_request_deny(request);
  return TRUE;
}

void ApplyTextSize(ZwBrowserBox* self) {
  webkit_web_view_set_zoom_level(self->view, kTextZoom[static_cast<std::size_t>(self->text_size)]);
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  ZwBrowserBox* self = ZW_BROWSER_BOX(object);
  switch (id) {
    case PROP_ADDRESS: {
      const char* address = g_value_get_string(value);
      self->state->address = address ? address : "";
      Load(self);
      break;
    }
    case PROP_SILENT:
      self->silent = g_value_get_boolean(value);
      break;
    case PROP_TEXT_SIZE:
      self->text_size = g_value_get_int(value);
      ApplyTextSize(self);
      break;
    case PROP_OFFLINE:
      self->offline = g_value_get_boolean(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  ZwBrowserBox* self = ZW_BROWSER_BOX(object);
  switch (id) {
    case PROP_ADDRESS: {
      const char* current = webkit_web_view_get_uri(self->view);
      g_value_set_string(value, current ? current : self->state->address.c_str());
      break;
    }
    case PROP_SILENT:
      g_value_set_boolean(value, self->silent);
      break;
    case PROP_TEXT_SIZE:
      g_value_set_int(value, self->text_size);
      break;
    case PROP_OFFLINE:
      g_value_set_boolean(value, self->offline);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void Dispose(GObject* object) {
  BoxState* state = ZW_BROWSER_BOX(object)->state;
  if (state->watch != 0) g_source_remove(std::exchange(state->watch, 0));
  state->addressWaits = false;
  G_OBJECT_CLASS(zw_browser_box_parent_class)->dispose(object);
}

void Finalize(GObject* object) {
  delete ZW_BROWSER_BOX(object)->state;
  G_OBJECT_CLASS(zw_browser_box_parent_class)->finalize(object);
}

// The view always gets the whole box, whatever it would ask for itself.
void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != nullptr && gtk_widget_get_visible(child)) {
    gtk_widget_size_allocate(child, allocation);
  }
}

WebKitWebView* CreateView(ZwBrowserBox* self) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_in_world(content, kNavigationChannel,
                                                                       kNavigationWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      NavigationScript(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kNavigationWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect_object(content, "script-message-received::zwNavigationComplete",
                          G_CALLBACK(DocumentLoaded), self, G_CONNECT_DEFAULT);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", WebContext(),
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_zoom_text_only(settings, TRUE);
  // Composited drawing loses strips of a view that its group box shows at a negative offset
  // (seen with the advertisement strip); the plain path draws exactly what the box shows.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Before the view loads anything, so that every document gets the agent.
  platform::InstallPageAgent(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), self);
  g_signal_connect(view, "script-dialog", G_CALLBACK(ScriptDialog), self);
  g_signal_connect(view, "authenticate", G_CALLBACK(Authenticate), self);
  g_signal_connect(view, "permission-request", G_CALLBACK(PermissionRequest), self);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), self);
  g_signal_connect(view, "load-failed", G_CALLBACK(LoadFailed), self);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessTerminated), self);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(ResponsivenessChanged),
                   self);
  return view;
}

}  // namespace

static void zw_browser_box_class_init(ZwBrowserBoxClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->dispose = Dispose;
  object->finalize = Finalize;
  GTK_WIDGET_CLASS(klass)->size_allocate = SizeAllocate;

  auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      object, PROP_ADDRESS,
      g_param_spec_string("address", "Address", "Address shown; writing it navigates", "", flags));
  g_object_class_install_property(
      object, PROP_SILENT,
      g_param_spec_boolean("silent", "Silent", "The engine shows no dialogs", FALSE, flags));
  g_object_class_install_property(
      object, PROP_TEXT_SIZE,
      g_param_spec_int("text-size", "Text size", "0 smallest to 4 largest", 0,
                       static_cast<gint>(kTextZoom.size()) - 1, kMediumTextSize, flags));
  g_object_class_install_property(
      object, PROP_OFFLINE,
      g_param_spec_boolean("offline", "Offline", "Nothing is fetched from the network", FALSE,
                           flags));
  signals[SIGNAL_ABOUT_TO_NAVIGATE] =
      g_signal_new("about-to-navigate", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                   nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
  signals[SIGNAL_NAVIGATION_COMPLETE] =
      g_signal_new("navigation-complete", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                   nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
}

static void zw_browser_box_init(ZwBrowserBox* self) {
  self->state = new BoxState;
  self->text_size = kMediumTextSize;
  self->view = CreateView(self);
  gtk_widget_show(GTK_WIDGET(self->view));
  gtk_container_add(GTK_CONTAINER(self), GTK_WIDGET(self->view));
}

WebKitWebView* zw_browser_box_get_view(ZwBrowserBox* box) { return box->view; }

namespace platform {

bool SetBrowserBoxCookie(const Text& host, const Text& name, const Text& value) {
  struct Outcome {
    bool done = false;
    bool taken = false;
  };
  auto outcome = std::make_shared<Outcome>();
  SoupCookie* cookie = soup_cookie_new(name.c_str(), value.c_str(), host.c_str(), "/", -1);
  soup_cookie_set_http_only(cookie, TRUE);
  soup_cookie_set_same_site_policy(cookie, SOUP_SAME_SITE_POLICY_STRICT);
  webkit_cookie_manager_add_cookie(
      webkit_web_context_get_cookie_manager(WebContext()), cookie, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Outcome>> held(
            static_cast<std::shared_ptr<Outcome>*>(data));
        (*held)->taken = webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager),
                                                                 result, nullptr);
        (*held)->done = true;
      },
      new std::shared_ptr<Outcome>(outcome));
  soup_cookie_free(cookie);
  bool expired = false;
  const guint timer = g_timeout_add(
      1000,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!outcome->done && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return outcome->taken;
}

}  // namespace platform
