#include "platform/late_bound/page_channel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/late_bound/input_hold.h"
#include "platform/late_bound/process_channel.h"
#include "platform/page_saving.h"

namespace platform::detail {
namespace {

constexpr char kChannelKey[] = "zw-page-channel";

// The document every agent registers first, under this number.
constexpr std::uint32_t kDocumentNumber = 1;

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
  ForgetView(view_);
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
    tables_.emplace_back();
    serial = static_cast<std::uint32_t>(epochs_.size());
  }
  current_ = serial;
  return serial;
}

PageChannel::Counts* PageChannel::CountsOf(std::uint64_t id) {
  const std::uint32_t serial = SerialOf(id);
  if (serial == 0 || serial > tables_.size()) return nullptr;
  Table& table = tables_[serial - 1];
  const std::uint32_t number = AgentNumber(id);
  if (number == kDocumentNumber) return &table.document;
  return number >= table.base && number - table.base < table.counts.size()
             ? &table.counts[number - table.base]
             : nullptr;
}

void PageChannel::AddReference(std::uint64_t id) {
  if (Counts* counts = CountsOf(id)) ++counts->references;
}

void PageChannel::DropReference(std::uint64_t id) {
  Counts* counts = CountsOf(id);
  if (counts == nullptr || --counts->references > 0) return;
  const std::uint32_t serial = SerialOf(id);
  const std::uint32_t number = AgentNumber(id);
  if (serial == current_) {
    // A list let go of in order becomes one run.
    Run* last = releases_.empty() ? nullptr : &releases_.back();
    if (last != nullptr && last->serial == serial && last->counted == counts->counted &&
        last->first + last->length == number) {
      ++last->length;
    } else {
      releases_.push_back({serial, number, 1, counts->counted});
    }
  }
  counts->counted = 0;
  Table& table = tables_[serial - 1];
  if (--table.held == 0) std::vector<Counts>().swap(table.counts);
}

bool PageChannel::ExpectObjects(std::uint32_t serial, std::uint32_t first, std::uint32_t last) {
  if (serial == 0 || serial > tables_.size() || first == 0 || last < first) return false;
  if (first == kDocumentNumber && last == first) return true;
  if (first == kDocumentNumber) ++first;
  Table& table = tables_[serial - 1];
  if (table.counts.empty()) table.base = first;
  // Far more than a page holds: a misbehaving web process, not the agent.
  constexpr std::uint32_t kMostObjects = 1u << 24;
  if (first < table.base) {
    if (table.base - first > kMostObjects) return false;
    table.counts.insert(table.counts.begin(), table.base - first, Counts{});
    table.base = first;
  }
  const std::size_t end = std::size_t{last} - table.base + 1;
  if (end > table.counts.size() + kMostObjects) return false;
  if (end > table.counts.size()) {
    table.counts.resize(std::max(end, std::min(table.counts.size() * 2, end + kMostObjects)));
  }
  return true;
}

DispatchObject PageChannel::Adopt(std::uint32_t serial, double number) {
  if (serial == 0 || serial > tables_.size() || !(number >= 1) || number > 0xffffffffu) return {};
  const auto agentNumber = static_cast<std::uint32_t>(number);
  if (!ExpectObjects(serial, agentNumber, agentNumber)) return {};
  Table& table = tables_[serial - 1];
  Counts& counts =
      agentNumber == kDocumentNumber ? table.document : table.counts[agentNumber - table.base];
  if (counts.references++ == 0) ++table.held;
  ++counts.counted;
  std::uint64_t id = (std::uint64_t{serial} << 32) | agentNumber;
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
  std::string code = "{\"epoch\":";
  AppendJsonString(code, serial == 0 ? std::string() : epochs_[serial - 1]);
  code += ",\"releases\":[";
  // Releases ride along with a request about their own document, as runs of consecutive ids
  // counted alike; those of a document that is gone are dropped, the agent that held them is gone
  // with it.
  // Lists let go of one after another leave runs out of order (the snapshot sorts the inputs
  // into several lists): in order, neighbours join.
  std::sort(releases_.begin(), releases_.end(), [](const Run& a, const Run& b) {
    return a.serial != b.serial ? a.serial < b.serial : a.first < b.first;
  });
  std::vector<Run> kept;
  const Run* pending = nullptr;
  Run joined{};
  bool first = true;
  const auto emit = [&] {
    if (pending == nullptr) return;
    if (!first) code += ',';
    first = false;
    char digits[40];
    const auto append = [&](std::uint64_t value) {
      code.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    append(joined.first);
    code += ',';
    append(joined.length);
    code += ',';
    append(static_cast<std::uint64_t>(std::max(joined.counted, 0)));
    pending = nullptr;
  };
  for (const Run& run : releases_) {
    if (run.serial == serial && serial != 0) {
      if (pending != nullptr && joined.counted == run.counted &&
          joined.first + joined.length == run.first) {
        joined.length += run.length;
        continue;
      }
      emit();
      joined = run;
      pending = &run;
    } else if (run.serial == current_) {
      kept.push_back(run);
    }
  }
  emit();
  releases_ = std::move(kept);
  code += "],";
  code += fields;
  code += '}';

  Reply reply;
  if (!AskAgent(code, true, reply.packed)) return std::nullopt;
  // [epoch, action, result]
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

bool PageChannel::Evaluate(const char* code) {
  std::string answer;
  return AskAgent(code, false, answer);
}

bool PageChannel::EvaluateByEngine(const char* code) {
  return RoundTrip(code, kAgentWorld) != nullptr;
}

bool PageChannel::AskAgent(const std::string& code, bool isRequest, std::string& answer) {
  if (view_ == nullptr || awaitingLateReply_) return false;
  // Keeps the view alive while it answers, even if a nested handler destroys it meanwhile.
  g_object_ref(view_);
  WebKitWebView* view = view_;
  const AgentOutcome outcome =
      CallAgent(&view_, code, isRequest, kCallBoundMs, answer, [channel = weak_from_this()] {
        if (auto alive = channel.lock()) alive->awaitingLateReply_ = false;
      });
  // Later calls fail at once until this answer comes or the process is replaced.
  if (outcome == AgentOutcome::TimedOut && view_ != nullptr) awaitingLateReply_ = true;
  g_object_unref(view);
  return outcome == AgentOutcome::Answered;
}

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
