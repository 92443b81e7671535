// The program's end of the page agent of one view: round trips with their deadline, the epochs of
// the documents the agent served, and the reference counts of the objects it registered.
#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch_object.h"
#include "platform/late_bound/json_reader.h"

namespace platform::detail {

// The agent's isolated world; the page's scripts never run in it.
inline constexpr char kAgentWorld[] = "zelvanowap-agent";
// The message the agent posts at document start with its document's epoch.
inline constexpr char kEpochMessage[] = "zwAgentEpoch";

struct JsValueUnref {
  void operator()(JSCValue* value) const { g_object_unref(value); }
};
using JsValue = std::unique_ptr<JSCValue, JsValueUnref>;

// Every call into the page waits at most this long.
inline constexpr int kCallBoundMs = 1000;

class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  explicit PageChannel(WebKitWebView* view);
  ~PageChannel();
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  // The channel of a view with the agent installed, or null.
  static std::shared_ptr<PageChannel> OfView(WebKitWebView* view);
  static void Attach(WebKitWebView* view);

  // An object id holds the document's serial in its high half and the agent's number in its low
  // half, so that one object of one document always has one id.
  static std::uint32_t SerialOf(std::uint64_t id) { return static_cast<std::uint32_t>(id >> 32); }
  static std::uint32_t AgentNumber(std::uint64_t id) { return static_cast<std::uint32_t>(id); }

  void AddReference(std::uint64_t id);
  void DropReference(std::uint64_t id);
  // Takes the reference that the agent counted when it put `number` into a reply.
  DispatchObject Adopt(std::uint32_t serial, double number);
  // Makes room for objects of the document `serial` from the agent's number `first` to `last`,
  // about to be adopted; false for numbers that no agent gives.
  bool ExpectObjects(std::uint32_t serial, std::uint32_t first, std::uint32_t last);

  // The top document: free when its epoch is known from the agent's message, else one call.
  DispatchObject Document();
  // The serial of the document shown, as far as the channel knows; 0 when unknown.
  std::uint32_t current() const { return current_; }

  // The agent's number of `object` for a request about the document `serial`; 0 when the object
  // is empty, of another view or of another document.
  std::uint32_t NumberInRequest(const DispatchObject& object, std::uint32_t serial) const;

  struct Reply {
    std::string packed;        // the agent's JSON text
    std::size_t resultAt = 0;  // where its result starts in it
    std::uint32_t serial = 0;  // of the document that answered
    std::shared_ptr<PageChannel> channel;

    JsonReader Result() const { return JsonReader(std::string_view(packed).substr(resultAt)); }
  };
  // One request to the agent about the document `serial` (0: none yet); `fields` are the
  // request's JSON members. Empty when the page did not answer in time, is hung, or is gone.
  std::optional<Reply> Call(std::uint32_t serial, std::string_view fields);

  // One bare evaluation in the agent's world, as the floor of every call; false on failure.
  bool Evaluate(const char* code);
  // The same through the engine's own message route, to compare the channel against.
  bool EvaluateByEngine(const char* code);

 private:
  struct Pending;
  struct Counts {
    int references = 0;
    int counted = 0;  // references the agent took for this id
  };
  // The counts of one document's objects, indexed by the agent's number from `base` on: the
  // agent hands its numbers out in order, so the table is dense. It starts afresh once empty.
  // The document itself, which keeps the agent's first number for good, stands aside.
  struct Table {
    Counts document;
    std::uint32_t base = 0;
    std::vector<Counts> counts;
    std::size_t held = 0;  // entries with references
  };
  // Consecutive objects of one document released alike.
  struct Run {
    std::uint32_t serial;
    std::uint32_t first;
    std::uint32_t length;
    int counted;
  };
  Counts* CountsOf(std::uint64_t id);

  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void OnEpochMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static void OnDestroyed(GtkWidget*, gpointer self);
  void Detach();

  std::uint32_t NoteEpoch(const std::string& epoch);
  // Runs `code` in the agent's world over the process's channel, or when `isRequest` hands it to
  // the agent as a request in JSON text; false when the page did not answer in time, is hung, or
  // is gone.
  bool AskAgent(const std::string& code, bool isRequest, std::string& answer);
  // Evaluates `code` in `world` (null: the page's own world) and waits for it within the bound.
  JsValue RoundTrip(const std::string& code, const char* world);
  // Reads the action of a reply, if any, and carries it out.
  void PerformAction(JsonReader& action);
  void CopyViewportRect(double x, double y, double width, double height);
  // Waits for `pending` within the bound; false when it did not finish.
  bool Await(Pending& pending);

  WebKitWebView* view_;
  gulong terminatedHandler_ = 0;
  gulong loadHandler_ = 0;
  gulong destroyHandler_ = 0;
  gulong messageHandler_ = 0;
  std::vector<std::string> epochs_;  // serial n names epochs_[n - 1]
  std::uint32_t current_ = 0;        // serial of the document shown, 0 when unknown
  bool awaitingLateReply_ = false;   // a call timed out and its answer has not come
  std::vector<Table> tables_;        // of the document serial n at n - 1
  std::vector<Run> releases_;
};

// JSON text of `utf8` (quotes included), safe to put into a script as a literal.
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonNumber(std::string& out, double number);

// The text of a string value; empty for any other value.
std::string StringOf(JSCValue* value);

}  // namespace platform::detail
