#include "platform/late_bound/page_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/late_bound/input_hold.h"
#include "platform/page_saving.h"

namespace platform::detail {
namespace {

constexpr char kChannelKey[] = "zw-page-channel";

// The document every agent registers first, under this number.
constexpr double kDocumentNumber = 1;

}  // namespace

// The state of one asynchronous engine call. It lives on the heap, shared with the callback,
// because the answer can still come after the caller gave up on it.
struct PageChannel::Pending {
  GAsyncResult* result = nullptr;
  bool abandoned = false;
  std::weak_ptr<PageChannel> channel;

  ~Pending() {
    if (result != nullptr) g_object_unref(result);
  }

  // The user data of the engine's callback: one more owner of the state.
  static gpointer Hold(const std::shared_ptr<Pending>& pending) {
    return new std::shared_ptr<Pending>(pending);
  }
  static void Finished(GObject*, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<Pending>*>(data);
    Pending& pending = **holder;
    pending.result = G_ASYNC_RESULT(g_object_ref(result));
    if (pending.abandoned) {
      if (auto channel = pending.channel.lock()) channel->awaitingLateReply_ = false;
    }
    delete holder;
  }
};

PageChannel::PageChannel(WebKitWebView* view) : view_(view) {
  terminatedHandler_ =
      g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
  loadHandler_ = g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  destroyHandler_ = g_signal_connect(view, "destroy", G_CALLBACK(OnDestroyed), this);
  std::string signal = std::string("script-message-received::") + kEpochMessage;
  messageHandler_ = g_signal_connect(webkit_web_view_get_user_content_manager(view), signal.c_str(),
                                     G_CALLBACK(OnEpochMessage), this);
}

PageChannel::~PageChannel() { Detach(); }

void PageChannel::Attach(WebKitWebView* view) {
  auto* holder = new std::shared_ptr<PageChannel>(std::make_shared<PageChannel>(view));
  g_object_set_data_full(G_OBJECT(view), kChannelKey, holder, [](gpointer data) {
    auto* channel = static_cast<std::shared_ptr<PageChannel>*>(data);
    (*channel)->Detach();
    delete channel;
  });
}

std::shared_ptr<PageChannel> PageChannel::OfView(WebKitWebView* view) {
  auto* holder =
      static_cast<std::shared_ptr<PageChannel>*>(g_object_get_data(G_OBJECT(view), kChannelKey));
  return holder == nullptr ? nullptr : *holder;
}

void PageChannel::Detach() {
  if (view_ == nullptr) return;
  g_signal_handler_disconnect(webkit_web_view_get_user_content_manager(view_), messageHandler_);
  g_signal_handler_disconnect(view_, terminatedHandler_);
  g_signal_handler_disconnect(view_, loadHandler_);
  g_signal_handler_disconnect(view_, destroyHandler_);
  view_ = nullptr;
  current_ = 0;
}

void PageChannel::OnDestroyed(GtkWidget*, gpointer self) {
  static_cast<PageChannel*>(self)->Detach();
}

void PageChannel::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* channel = static_cast<PageChannel*>(self);
  // Every handle of the old process is stale now; a new process answers afresh.
  channel->current_ = 0;
  channel->awaitingLateReply_ = false;
  channel->releases_.clear();
}

void PageChannel::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* channel = static_cast<PageChannel*>(self);
  // A committed document comes from a process that answers, whatever a hung one left pending.
  channel->awaitingLateReply_ = false;
  // The document shown is known again only from its agent: a new one announces itself, but one
  // that going back or forward restores from the page cache does not, and must be asked.
  channel->current_ = 0;
}

void PageChannel::OnEpochMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                 gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (jsc_value_is_string(value)) static_cast<PageChannel*>(self)->NoteEpoch(StringOf(value));
}

std::uint32_t PageChannel::NoteEpoch(const std::string& epoch) {
  std::uint32_t serial = 0;
  for (std::size_t i = epochs_.size(); i > 0; --i) {
    if (epochs_[i - 1] == epoch) {
      serial = static_cast<std::uint32_t>(i);
      break;
    }
  }
  if (serial == 0) {
    epochs_.push_back(epoch);
    serial = static_cast<std::uint32_t>(epochs_.size());
  }
  current_ = serial;
  return serial;
}

void PageChannel::AddReference(std::uint64_t id) { ++counts_[id].references; }

void PageChannel::DropReference(std::uint64_t id) {
  auto found = counts_.find(id);
  if (found == counts_.end() || --found->second.references > 0) return;
  if (SerialOf(id) == current_) releases_.emplace_back(id, found->second.counted);
  counts_.erase(found);
}

DispatchObject PageChannel::Adopt(std::uint32_t serial, double number) {
  if (serial == 0 || !(number >= 1) || number > 0xffffffffu) return {};
  std::uint64_t id = (std::uint64_t{serial} << 32) | static_cast<std::uint32_t>(number);
  Counts& counts = counts_[id];
  ++counts.counted;
  ++counts.references;
  return DispatchObject(shared_from_this(), id, DispatchObject::Counted{});
}

DispatchObject PageChannel::Document() {
  if (view_ == nullptr) return {};
  if (current_ == 0) {
    auto reply = Call(0, R"("op":"document")");
    if (!reply) return {};
    return Adopt(reply->serial, reply->Result().Number().value_or(0));
  }
  return Adopt(current_, kDocumentNumber);
}

std::uint32_t PageChannel::NumberInRequest(const DispatchObject& object,
                                           std::uint32_t serial) const {
  if (object.IsEmpty() || object.channel().get() != this || SerialOf(object.id()) != serial) {
    return 0;
  }
  return AgentNumber(object.id());
}

std::optional<PageChannel::Reply> PageChannel::Call(std::uint32_t serial, std::string_view fields) {
  if (view_ == nullptr || awaitingLateReply_) return std::nullopt;
  std::string code = "zwAgent.run({\"epoch\":";
  AppendJsonString(code, serial == 0 ? std::string() : epochs_[serial - 1]);
  code += ",\"releases\":[";
  // Releases ride along with a request about their own document, as runs of consecutive ids
  // counted alike; those of a document that is gone are dropped, the agent that held them is gone
  // with it.
  std::vector<std::pair<std::uint64_t, int>> kept;
  std::uint32_t runStart = 0;
  std::uint32_t runLength = 0;
  int runCounted = 0;
  bool first = true;
  std::sort(releases_.begin(), releases_.end());
  const auto endRun = [&] {
    if (runLength == 0) return;
    if (!first) code += ',';
    first = false;
    AppendJsonNumber(code, runStart);
    code += ',';
    AppendJsonNumber(code, runLength);
    code += ',';
    AppendJsonNumber(code, runCounted);
    runLength = 0;
  };
  for (const auto& [id, counted] : releases_) {
    if (SerialOf(id) == serial && serial != 0) {
      const std::uint32_t number = AgentNumber(id);
      if (runLength > 0 && counted == runCounted && number == runStart + runLength) {
        ++runLength;
        continue;
      }
      endRun();
      runStart = number;
      runLength = 1;
      runCounted = counted;
    } else if (SerialOf(id) == current_) {
      kept.emplace_back(id, counted);
    }
  }
  endRun();
  releases_ = std::move(kept);
  code += "],";
  code += fields;
  code += "})";

  JsValue value = RoundTrip(code, kAgentWorld);
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  // [epoch, action, result]
  Reply reply;
  reply.packed = StringOf(value.get());
  JsonReader reader(reply.packed);
  if (!reader.BeginArray() || !reader.NextInArray()) return std::nullopt;
  std::optional<std::string> epoch = reader.String();
  if (!epoch || !reader.NextInArray()) return std::nullopt;
  reply.serial = NoteEpoch(*epoch);
  PerformAction(reader);
  reply.resultAt = reply.packed.size() - (reader.NextInArray() ? reader.Rest().size() : 0);
  reply.channel = shared_from_this();
  return reply;
}

bool PageChannel::Evaluate(const char* code) { return RoundTrip(code, kAgentWorld) != nullptr; }

bool PageChannel::Await(Pending& pending) {
  InputHold hold;
  bool expired = false;
  GSource* timer = g_timeout_source_new(kCallBoundMs);
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timer, nullptr);
  while (pending.result == nullptr && !expired && view_ != nullptr) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_destroy(timer);
  g_source_unref(timer);
  if (pending.result != nullptr) return true;
  pending.abandoned = true;
  return false;
}

JsValue PageChannel::RoundTrip(const std::string& code, const char* world) {
  if (view_ == nullptr || awaitingLateReply_) return nullptr;
  auto pending = std::make_shared<Pending>();
  pending->channel = weak_from_this();
  // Keeps the view alive while it answers, even if a nested handler destroys it meanwhile.
  g_object_ref(view_);
  WebKitWebView* view = view_;
  webkit_web_view_evaluate_javascript(view, code.data(), static_cast<gssize>(code.size()), world,
                                      nullptr, nullptr, &Pending::Finished, Pending::Hold(pending));
  bool answered = Await(*pending);
  JsValue value;
  if (answered) {
    value.reset(webkit_web_view_evaluate_javascript_finish(view, pending->result, nullptr));
  } else if (view_ != nullptr) {
    // Later calls fail at once until this answer comes or the process is replaced.
    awaitingLateReply_ = true;
  }
  g_object_unref(view);
  return value;
}

void PageChannel::PerformAction(JsonReader& action) {
  // null, ["script", code], ["copy", x, y, width, height] or ["saveAs"]
  if (action.Null() || !action.BeginArray() || !action.NextInArray()) return;
  const std::optional<std::string> name = action.String();
  if (name == "script") {
    std::optional<std::string> script = action.NextInArray() ? action.String() : std::nullopt;
    action.NextInArray();
    RoundTrip(script.value_or(std::string()), nullptr);
  } else if (name == "copy") {
    double values[4];
    for (double& value : values) value = action.NextInArray() ? action.Number().value_or(0) : 0;
    action.NextInArray();
    CopyViewportRect(values[0], values[1], values[2], values[3]);
  } else if (name == "saveAs") {
    action.NextInArray();
    if (view_ != nullptr) OfferToSavePage(view_);
  }
}

// An element's picture is what the view shows of it, taken from the whole view (also where the
// container clips it) at the view's zoom, and put on the clipboard as an image.
void PageChannel::CopyViewportRect(double x, double y, double width, double height) {
  if (view_ == nullptr || !(width > 0) || !(height > 0)) return;
  auto pending = std::make_shared<Pending>();
  pending->channel = weak_from_this();
  g_object_ref(view_);
  WebKitWebView* view = view_;
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, &Pending::Finished, Pending::Hold(pending));
  if (Await(*pending)) {
    cairo_surface_t* shot = webkit_web_view_get_snapshot_finish(view, pending->result, nullptr);
    if (shot != nullptr) {
      double zoom = webkit_web_view_get_zoom_level(view);
      int shotWidth = cairo_image_surface_get_width(shot);
      int shotHeight = cairo_image_surface_get_height(shot);
      int left = std::clamp(static_cast<int>(std::floor(x * zoom)), 0, shotWidth);
      int top = std::clamp(static_cast<int>(std::floor(y * zoom)), 0, shotHeight);
      int right = std::clamp(static_cast<int>(std::ceil((x + width) * zoom)), left, shotWidth);
      int bottom = std::clamp(static_cast<int>(std::ceil((y + height) * zoom)), top, shotHeight);
      if (right > left && bottom > top) {
        GdkPixbuf* picture =
            gdk_pixbuf_get_from_surface(shot, left, top, right - left, bottom - top);
        if (picture != nullptr) {
          gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
          g_object_unref(picture);
        }
      }
      cairo_surface_destroy(shot);
    }
  }
  g_object_unref(view);
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else if (c == 0xE2 && i + 2 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line in older script grammars.
          out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double number) {
  if (std::isfinite(number)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    out += text;
  } else {
    out += "{\"number\":";
    AppendJsonString(out, std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity");
    out += '}';
  }
}

std::string StringOf(JSCValue* value) {
  if (value == nullptr || !jsc_value_is_string(value)) return {};
  char* text = jsc_value_to_string(value);
  std::string result = text == nullptr ? std::string() : std::string(text);
  g_free(text);
  return result;
}

}  // namespace platform::detail
